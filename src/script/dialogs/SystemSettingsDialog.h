// Dialog 113, "システム設定": the screen mode, the graphics speed, the message window's
// colour and opacity, the message font and its size, the two skip switches and the step
// back's two (whether it asks first, and whether the wheel steps back). The dialog works on
// a copy of the settings record, which the game takes over only when the player chooses OK.
#pragma once

#include "misc/Settings.h"
#include "platform/DialogModel.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

class GameSession;

class SystemSettingsDialog : public DialogModel {
public:
    static constexpr int kWindow = 1028; // radios "ウィンドウ" and "全画面"
    static constexpr int kFullScreen = 1029;
    static constexpr int kNormal = 1030; // radios "通常" and "高速"
    static constexpr int kFast = 1031;
    static constexpr int kRed = 1032; // vertical sliders R, G, B and "透過", in colour order
    static constexpr int kOpacity = 1035;
    static constexpr int kDefault = 1036;
    static constexpr int kFont = 1037;
    static constexpr int kStopAtUnread = 1043;  // TextSkip1
    static constexpr int kStopAtChoice = 1044;  // TextSkip2
    static constexpr int kSample = 1045;        // the colour sample
    static constexpr int kAskStepBack = 1046;   // StepBackAsk
    static constexpr int kWheelStepBack = 1047; // WheelStepBack
    static constexpr int kTextSize = 1048;      // radios "100%", "125%", "150%": TextSize

    // What "Default" sets: not the settings file's default, a deeper blue.
    static constexpr std::array<uint8_t, 4> kDefaultColour{32, 32, 240, 160};
    // The face chosen when the copy's face is not in the list, or nothing is selected.
    static constexpr std::u16string_view kFallbackFont = u"ＭＳ 明朝";

    // `settings` is copied; `fonts` fills the font list.
    SystemSettingsDialog(const SETTINGS& settings, std::vector<std::u16string> fonts);

    // Shows the copy: the top of a colour slider is 255, so its position is 255 - value.
    void OnOpen() override;
    // "Default" sets the colour; OK reads the radios, check boxes and font and ends.
    void OnCommand(int id) override;
    // A colour slider moved: its component follows, and the sample.
    void OnChange(int id) override;

    const SETTINGS& Copy() const { return m_copy; }

private:
    void ShowColour();
    void TakeControls();

    SETTINGS m_copy;
    std::vector<std::u16string> m_fonts;
    int m_openedFont = -1; // the list's face the dialog opened on (-1: none)
};

// Takes over what the dialog ended with OK on: the message window hears of a changed
// display speed, skip switch or font through GameRecords::settingsChanged, and a new
// colour shows at once; then `copy` replaces the settings record. True when `copy`
// asks for the other screen mode than `fullScreen`, the one the display shows: the
// caller then switches it, as Alt+Enter does.
bool TakeSystemSettings(GameSession& session, const SETTINGS& copy, bool fullScreen);

// Runs dialog 113 over the settings of the session's game, the display in full screen or
// not, with `fonts` to choose from. True when the player chose the other screen mode (see
// above).
bool OpenSystemSettings(GameSession& session, const std::vector<std::u16string>& fonts,
                        bool fullScreen);

} // namespace velmor
