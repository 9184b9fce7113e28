// The command ids of the main window's menu and of its accelerators, which the game's
// screens send as the menu would (the title's settings items) and the replays name.
#pragma once

namespace velmor {

// Command ids of the menu and of accelerator table 128 (MainAccelerators says which key
// sends which).
namespace cmd {
constexpr int kExit = 40000;             // "終了(&X)": asks first, like the close button
constexpr int kToggleFullScreen = 40001; // full screen and back; no menu item
constexpr int kMenuKey = 40002;          // nothing: it keeps its key from opening the menu
constexpr int kReturnToTitle = 40003;
constexpr int kDrawNormal = 40004; // 40004-40008: 1, 2, 4, 8, 16 times
constexpr int kDrawAuto = 40009;
constexpr int kSave = 40010;
constexpr int kLoad = 40011;
constexpr int kStepBack = 40012; // a step back in the scenario; no menu item
constexpr int kShowVariables = 40013;
constexpr int kTextSlow = 40017; // 40017-40020: slow, normal, fast, fastest
constexpr int kTextFastest = 40020;
constexpr int kAutoNone = 40021; // no menu item; 40022-40025: slow, normal, fast, fastest
constexpr int kAutoSlow = 40022;
constexpr int kAutoFastest = 40025;
constexpr int kSoundSettings = 40027;
constexpr int kSystemSettings = 40028;
constexpr int kChangeName = 40029;
constexpr int kManual = 40030;
constexpr int kKeySettings = 40031; // "キー設定"
} // namespace cmd

} // namespace velmor
