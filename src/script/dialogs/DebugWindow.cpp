/*
 * Builds and runs the debug dialog. The constructor lays out the controls, and OnOpen fills the
 * page information from the session's scene state and the current script node. OnCommand sends
 * each button to a variable lookup, a variable change, a label jump or one of the two list
 * dialogs. Input cuts typed text to kInputChars before use, and ReadDecimal turns the value field
 * into a 32-bit number. A successful jump only asks the session to jump and ends the dialog with
 * kJumped.
 */
#include "script/dialogs/DebugWindow.h"

#include "lib/Format.h"
#include "misc/Error.h"
#include "platform/Platform.h"
#include "script/core/GameSession.h"
#include "script/dialogs/DialogControls.h"
#include "script/dialogs/VariableList.h"
#include "textscript/ScriptCompiler.h"
#include "textscript/ScriptRunState.h"
#include "textscript/ScriptStateGroup.h"
#include "textscript/VariableStore.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

namespace velmor {

namespace {

// The placeholder shown for any field with nothing to report.
constexpr std::u16string_view kNone = u"-----";

// What the page information shows of a scene field.
struct PageInfo {
    std::u16string background = std::u16string(kNone);
    std::u16string characters = std::u16string(kNone);
};

// The scene's background field holds either a background or a character picture, so only one of
// the two texts is filled and the other keeps the placeholder.
PageInfo BackgroundInfo(const SceneState::Field& background) {
    PageInfo info;
    switch (background.kind) {
    case SceneState::kBlack:
        info.background = u"Black";
        break;
    case SceneState::kWhite:
        info.background = u"White";
        break;
    case SceneState::kPicture:
        info.background = background.Name();
        break;
    case SceneState::kCharacters:
        info.characters = background.Name();
        break;
    default:
        break;
    }
    return info;
}

std::u16string NameOrNone(const SceneState::Field& field) {
    // A kind of 0 means the field is unset.
    return field.kind != 0 ? field.Name() : std::u16string(kNone);
}

// An effect is shown only while it loops: one played once is as good as over.
std::u16string EffectInfo(const SceneState::Field& effect) {
    return effect.kind == SceneState::kEffectLoop ? effect.Name() + u" (Loop)"
                                                  : std::u16string(kNone);
}

bool IsBlank(char16_t c) {
    // The same white-space set that C's isspace uses in the default locale.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

} // namespace

int32_t ReadDecimal(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Unlike the config reader, text with no digits reads as 0 here: "+" or "x" gives 0.
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // The cap at 2^31 lets "-2147483648" land exactly on INT32_MIN, while "5000000000" is
        // clamped to INT32_MAX.
        if (value > int64_t(INT32_MAX) + 1) {
            value = int64_t(INT32_MAX) + 1; // far enough: the end of the range is known
        }
    }
    if (negative) {
        value = -value;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

DebugWindow::DebugWindow(GameSession& session, TextScript::ScriptStateGroup& group)
    : m_session(session), m_group(group) {
    using namespace dialog;
    caption = u"デバッグウィンドウ";
    Add(Caption(u"変数"));
    Add(Caption(u"変数名"));
    Add(Edit(kName, kInputChars));
    Add(Button(kShow, u"表示"));
    Add(Caption(u"数値"));
    Add(Edit(kValue, kInputChars));
    Add(Button(kChange, u"変更"));
    Add(Button(kVariables, u"変数一覧"));
    Add(Button(kSceneFlags, u"シーン再生フラグ"));
    Add(Caption(u"ラベル"));
    Add(Caption(u"ラベル名"));
    Add(Edit(kLabel, kInputChars));
    Add(Button(kJump, u"ジャンプ"));
    Add(Caption(u"ページ情報"));
    // Each page-information row is a caption followed by a text control, whose id OnOpen fills.
    for (auto [id, name] :
         {std::pair{kLine, u"行番号"}, std::pair{kCharacters, u".CHR"},
          std::pair{kBackground, u".GRP"}, std::pair{kLayer, u".CHL"}, std::pair{kMusic, u".WAV"},
          std::pair{kEffect1, u".S1"}, std::pair{kEffect2, u".S2"}}) {
        Add(Caption(name));
        Add(Text(id));
    }
    Add(Button(kDialogCancel, u"閉じる"));
    defaultButton = 0; // Enter presses nothing: the window has no OK
}

void DebugWindow::OnOpen() {
    // A node records the line after its statement.
    const TextScript::ScriptStateNode* node = m_group.CurrentNode();
    Must(kLine).text = node ? Format(u"%d", node->Line() - 1) : std::u16string(kNone);
    const SceneState& scene = m_session.scene;
    PageInfo info = BackgroundInfo(scene.background);
    Must(kBackground).text = info.background;
    Must(kCharacters).text = info.characters;
    Must(kLayer).text = NameOrNone(scene.characters);
    Must(kMusic).text = NameOrNone(scene.music);
    Must(kEffect1).text = EffectInfo(scene.effect1);
    Must(kEffect2).text = EffectInfo(scene.effect2);
}

void DebugWindow::OnCommand(int id) {
    switch (id) {
    case kShow:
        ShowVariable();
        break;
    case kChange:
        ChangeVariable();
        break;
    case kJump:
        Jump();
        break;
    case kVariables: {
        // Each list is built from the values as they stand when the button is pressed.
        VariableList list = MakeVariableList(TextScript::LiveVariables());
        GetPlatform().RunDialog(list);
        break;
    }
    case kSceneFlags: {
        VariableList list = MakeSceneFlagList(m_session.records.scenes);
        GetPlatform().RunDialog(list);
        break;
    }
    case kDialogCancel:
        // Closing ends the dialog with kClosed, which ShowDebugWindow does not read.
        End(kClosed);
        break;
    default:
        break;
    }
}

std::u16string DebugWindow::Input(int id) {
    std::u16string text = Must(id).text;
    // Longer input is cut, so a longer name is looked up by its first kInputChars characters.
    text.resize(std::min(text.size(), size_t(kInputChars)));
    return text;
}

void DebugWindow::Tell(std::u16string_view text, std::u16string_view boxCaption) {
    GetPlatform().MessageBox(text, boxCaption, mb::kOk);
}

void DebugWindow::ShowVariable() {
    const std::u16string name = Input(kName);
    if (name.empty()) {
        Tell(u"変数名を入力してください");
        return;
    }
    const TextScript::VariableRecord* record =
        TextScript::FindVariable(TextScript::LiveVariables(), name);
    if (!record) {
        Tell(u"変数がありません");
        return;
    }
    // The value is written into the number field, so pressing Change right after Show writes it
    // back unchanged.
    Must(kValue).text = Format(u"%d", record->value);
}

void DebugWindow::ChangeVariable() {
    const std::u16string name = Input(kName);
    const std::u16string value = Input(kValue);
    if (name.empty()) {
        Tell(u"変数名を入力してください");
        return;
    }
    if (value.empty()) {
        Tell(u"数値を入力してください");
        return;
    }
    TextScript::VariableStore& live = TextScript::LiveVariables();
    // A missing variable is created only after a Yes; any other answer leaves the store untouched.
    if (!TextScript::FindVariable(live, name)) {
        const int answer = GetPlatform().MessageBox(
            u"変数がありません。新たに現在の数値で追加しますか？", u"エラー", mb::kYesNo);
        if (answer != IDYES) {
            return;
        }
    }
    // ReadDecimal never fails: text such as "abc" stores 0.
    TextScript::SetVariable(live, name, ReadDecimal(value));
    Tell(u"変更しました", u"変数");
}

void DebugWindow::Jump() {
    const std::u16string label = Input(kLabel);
    if (label.empty()) {
        Tell(u"ラベル名を入力してください");
        return;
    }
    const TextScript::ScriptStateNode* target = nullptr;
    try {
        target = TextScript::FindLabel(m_group, label);
    } catch (const TextScript::ScriptError2& e) {
        // A label without a page break before it cannot be jumped to; the writer is told
        // here instead of the error ending the game.
        Tell(e.Message());
        return;
    }
    // A null result without an error means there is no such label.
    if (!target) {
        Tell(u"指定したラベルがありません");
        return;
    }
    // The session is asked to jump by the label's name, not by the node that was found.
    m_session.RequestJump(label);
    End(kJumped);
}

void ShowDebugWindow(GameSession& session) {
    TextScript::ScriptStateGroup* group = TextScript::RunState().currentGroup;
    // With no running script group there is nothing to inspect, so no window opens.
    if (!group) {
        return;
    }
    // The window holds the group by reference, which stays valid while RunDialog runs.
    DebugWindow window(session, *group);
    GetPlatform().RunDialog(window);
}

} // namespace velmor
