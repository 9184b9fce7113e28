// The kinds of the game's own commands, as the compiler writes them into nodes; the flow
// and variable commands, the messages and the page breaks have theirs in TextScript::kind.
#pragma once

#include <cstdint>

namespace velmor {

namespace kind {
constexpr uint8_t kGrp = 2;
constexpr uint8_t kChr = 3;
constexpr uint8_t kChl = 4;
constexpr uint8_t kMusic = 8;   // .WAV
constexpr uint8_t kChoice = 10; // .SEL
constexpr uint8_t kVoice = 14;  // .VOI and the voice lines "@name"
constexpr uint8_t kSceneFlag = 21;
constexpr uint8_t kWindowOff = 24;   // .TOF
constexpr uint8_t kRouteSelect = 26; // .SSL
constexpr uint8_t kEnd = 27;
constexpr uint8_t kEnd1 = 28;
constexpr uint8_t kEnd2 = 29;
constexpr uint8_t kSceneEnd = 30; // .SED
constexpr uint8_t kFlash = 35;    // .FLS
constexpr uint8_t kEffect1Once = 36;
constexpr uint8_t kEffect1Loop = 37;
constexpr uint8_t kEffect1Stop = 38;
constexpr uint8_t kEffect2Once = 39;
constexpr uint8_t kEffect2Loop = 40;
constexpr uint8_t kEffect2Stop = 41;
// A message takes this kind while it plays its neighbouring voices, so that their
// neighbour test no longer sees a message and they play.
constexpr uint8_t kPairing = 255;
} // namespace kind

} // namespace velmor
