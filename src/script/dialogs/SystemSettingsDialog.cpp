/*
 * Runs the system settings dialog over a copy of the settings and, on OK, hands that copy to the
 * game. OnOpen shows the copy on the controls and picks the list's font entry. OnChange and the
 * Default button change only the background colour, through ShowColour. TakeControls reads
 * everything else at OK. TakeSystemSettings then compares the copy with the live record, sets the
 * session's change flags and updates the message window colour before replacing the record. It
 * also tells the caller whether the screen mode must switch.
 */
#include "script/dialogs/SystemSettingsDialog.h"

#include "lib/Format.h"
#include "lib/Text.h"
#include "platform/Platform.h"
#include "platform/font/FaceSubstitution.h"
#include "script/core/GameSession.h"
#include "script/core/ScriptTrace.h"
#include "script/dialogs/DialogControls.h"
#include "script/story/GameScreen.h"
#include "script/story/MessageWindow.h"

#include <algorithm>
#include <utility>

namespace velmor {

namespace {

constexpr int kColourMax = 255;
constexpr int kColourPage = 16;
constexpr int kScreenGroup = 1;
constexpr int kSpeedGroup = 2;
constexpr int kSizeGroup = 3;
constexpr std::array<std::u16string_view, 4> kComponentNames{u"R", u"G", u"B", u"透過"};

int SliderPosition(uint8_t value) {
    // The vertical colour sliders have 255 at the top, so a component of 240 shows at position 15,
    // and 0 shows at 255.
    return kColourMax - value;
}

bool IsColourSlider(int id) {
    return id >= SystemSettingsDialog::kRed && id <= SystemSettingsDialog::kOpacity;
}

} // namespace

SystemSettingsDialog::SystemSettingsDialog(const SETTINGS& settings,
                                           std::vector<std::u16string> fonts)
    : m_copy(settings), m_fonts(std::move(fonts)) {
    using namespace dialog;
    caption = u"システム設定";
    Add(Caption(u"スクリーンモード"));
    Add(Radio(kWindow, u"ウィンドウ", kScreenGroup));
    Add(Radio(kFullScreen, u"全画面", kScreenGroup));
    Add(Caption(u"グラフィック表示"));
    Add(Radio(kNormal, u"通常", kSpeedGroup));
    Add(Radio(kFast, u"高速", kSpeedGroup));
    Add(Caption(u"テキスト背景"));
    for (int i = 0; i < 4; ++i) {
        // The four sliders get consecutive ids from kRed up to kOpacity, in the same order as the
        // components in baseColor.
        Add(Slider(kRed + i, std::u16string(kComponentNames[size_t(i)]), 0, kColourMax, kColourPage,
                   true));
    }
    Add(Of(DialogControl::Kind::Colour, kSample));
    Add(Button(kDefault, u"Default"));
    Add(Caption(u"フォント指定"));
    Add(Of(DialogControl::Kind::Combo, kFont));
    Add(Caption(u"文字サイズ"));
    for (size_t i = 0; i < kTextSizes.size(); ++i) {
        DialogControl size = Radio(kTextSize + int(i), Format(u"%d%%", kTextSizes[i]), kSizeGroup);
        // The first size radio starts a row and the others follow it, so they line up on one row.
        size.sameRow = i > 0; // the three sizes side by side
        Add(std::move(size));
    }
    Add(Check(kStopAtUnread, u"未読でスキップ等を止める"));
    Add(Check(kStopAtChoice, u"選択時にスキップ等を解除"));
    Add(Check(kAskStepBack, u"シナリオを戻る前に確認する"));
    Add(Check(kWheelStepBack, u"ホイールを上に回してシナリオを戻る"));
    Add(Button(kDialogOk, u"OK"));
    Add(Button(kDialogCancel, u"キャンセル"));
}

void SystemSettingsDialog::OnOpen() {
    Must(kWindow).value = m_copy.fullScreen ? 0 : 1;
    Must(kFullScreen).value = m_copy.fullScreen ? 1 : 0;
    Must(kNormal).value = m_copy.displaySpeed ? 0 : 1;
    Must(kFast).value = m_copy.displaySpeed ? 1 : 0;
    Must(kStopAtUnread).value = m_copy.textSkip1 ? 1 : 0;
    Must(kStopAtChoice).value = m_copy.textSkip2 ? 1 : 0;
    Must(kAskStepBack).value = m_copy.stepBackAsk ? 1 : 0;
    Must(kWheelStepBack).value = m_copy.wheelStepBack ? 1 : 0;
    for (size_t i = 0; i < kTextSizes.size(); ++i) {
        // TextSizeFor maps the stored size onto one of kTextSizes, so exactly one radio is
        // selected whenever it returns a listed size.
        Must(kTextSize + int(i)).value = TextSizeFor(m_copy.textSize) == kTextSizes[i] ? 1 : 0;
    }
    ShowColour();
    DialogControl& font = Must(kFont);
    font.items = m_fonts;
    auto at = std::find(m_fonts.begin(), m_fonts.end(), m_copy.fontName);
    // A face the machine lacks shows as the face the text is set in for it ("ＭＳ 明朝"
    // as IPAMincho).
    for (const std::string& family : FaceSubstitution(m_copy.fontName)) {
        if (at != m_fonts.end()) {
            break;
        }
        at = std::find(m_fonts.begin(), m_fonts.end(), Utf8ToUtf16(family));
    }
    // The fallback face is tried only after the exact name and every substitute have missed; if it
    // is missing too, nothing is selected (−1).
    if (at == m_fonts.end()) {
        at = std::find(m_fonts.begin(), m_fonts.end(), kFallbackFont);
    }
    font.value = at == m_fonts.end() ? -1 : static_cast<int>(at - m_fonts.begin());
    // Remembered so that TakeControls can tell whether the player picked a different entry.
    m_openedFont = font.value;
}

// The sliders and the sample show the copy's colour.
void SystemSettingsDialog::ShowColour() {
    for (int i = 0; i < 4; ++i) {
        Must(kRed + i).value = SliderPosition(m_copy.baseColor[size_t(i)]);
    }
    const auto& c = m_copy.baseColor;
    // The sample packs R, G and B into 0xRRGGBB and leaves out opacity; for {32, 32, 240} this
    // gives 0x2020F0.
    Must(kSample).value = (int(c[0]) << 16) | (int(c[1]) << 8) | int(c[2]);
}

void SystemSettingsDialog::OnChange(int id) {
    if (!IsColourSlider(id)) {
        return; // the radios, check boxes and the font are read at OK
    }
    const int position = std::clamp(Must(id).value, 0, kColourMax);
    // This reverses SliderPosition: position 15 stores the component 240.
    m_copy.baseColor[size_t(id - kRed)] = static_cast<uint8_t>(kColourMax - position);
    ShowColour();
}

void SystemSettingsDialog::OnCommand(int id) {
    switch (id) {
    case kDefault:
        m_copy.baseColor = kDefaultColour;
        ShowColour();
        break;
    case kDialogOk:
        TakeControls();
        End(kDialogOk);
        break;
    case kDialogCancel:
        End(kDialogCancel);
        break;
    default:
        break;
    }
}

void SystemSettingsDialog::TakeControls() {
    // The radio and check values are read only at OK, because OnChange ignores them.
    m_copy.fullScreen = Must(kFullScreen).value ? 1 : 0;
    m_copy.displaySpeed = Must(kFast).value ? 1 : 0;
    m_copy.textSkip1 = Must(kStopAtUnread).value ? 1 : 0;
    m_copy.textSkip2 = Must(kStopAtChoice).value ? 1 : 0;
    m_copy.stepBackAsk = Must(kAskStepBack).value ? 1 : 0;
    m_copy.wheelStepBack = Must(kWheelStepBack).value ? 1 : 0;
    for (size_t i = 0; i < kTextSizes.size(); ++i) {
        // With no size radio set, the copy keeps the size it opened with.
        if (Must(kTextSize + int(i)).value) {
            m_copy.textSize = kTextSizes[i];
        }
    }
    const int chosen = Must(kFont).value;
    const bool listed = chosen >= 0 && static_cast<size_t>(chosen) < m_fonts.size();
    // Keeping the name matters when the shown entry is a substitute or the fallback: without this
    // check, OK would replace the stored face with the one that was merely shown.
    if (chosen == m_openedFont && listed) {
        return; // the face the dialog opened on: the setting keeps the name it had
    }
    m_copy.fontName = listed ? m_fonts[size_t(chosen)] : std::u16string(kFallbackFont);
    // The name is cut to kFontNameChars so it fits the settings record's field.
    m_copy.fontName.resize(std::min(m_copy.fontName.size(), kFontNameChars));
}

bool TakeSystemSettings(GameSession& session, const SETTINGS& copy, bool fullScreen) {
    SettingsRecord& live = GetSettings();
    // The screen mode is traced as the display shows it, the switch the caller makes.
    SETTINGS shown = live;
    shown.fullScreen = fullScreen ? 1 : 0;
    TraceSettingChanges(shown, copy);
    uint32_t changed = 0;
    if (copy.displaySpeed != live.displaySpeed) {
        changed |= GameRecords::kDisplaySpeedChanged;
    }
    if (copy.textSkip1 != live.textSkip1) {
        changed |= GameRecords::kTextSkip1Changed;
    }
    if (copy.textSkip2 != live.textSkip2) {
        changed |= GameRecords::kTextSkip2Changed;
    }
    // A new size lays the message window out anew and types the text again, as a new
    // face does.
    if (copy.fontName != live.fontName || copy.textSize != live.textSize) {
        changed |= GameRecords::kFontChanged;
    }
    // The flags are ORed in, so any changes the game has not yet handled stay set.
    session.records.settingsChanged |= changed;
    // Worked out before the assignment for the same reason as the flags.
    const bool newColour = copy.baseColor != live.baseColor;
    static_cast<SETTINGS&>(live) = copy;
    if (GameScreen* screen = session.screen; screen && newColour) {
        screen->Window().ApplyBaseColour(copy.baseColor);
    }
    // Compared with the display rather than the record: Alt+Enter switches the display
    // without touching the record, and OK on an unchanged dialog must not switch back.
    return (copy.fullScreen != 0) != fullScreen;
}

bool OpenSystemSettings(GameSession& session, const std::vector<std::u16string>& fonts,
                        bool fullScreen) {
    SETTINGS copy = GetSettings();
    // The radios show the display's actual mode, which may differ from the record after Alt+Enter.
    copy.fullScreen = fullScreen ? 1 : 0;
    SystemSettingsDialog dialog(copy, fonts);
    if (GetPlatform().RunDialog(dialog) != kDialogOk) {
        return false;
    }
    return TakeSystemSettings(session, dialog.Copy(), fullScreen);
}

} // namespace velmor
