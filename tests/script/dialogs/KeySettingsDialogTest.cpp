// "キー設定": its lines, a change through the key field, the refusal of a key another action
// holds, "Default", and what OK and cancel leave in the settings, the trace and the file.
#include "script/dialogs/KeySettingsDialog.h"

#include "DialogTestPlatform.h"
#include "lib/Text.h"
#include "misc/ProfileFile.h"
#include "misc/Settings.h"
#include "platform/PadNames.h"
#include "platform/TraceSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmor {
namespace {

using D = KeySettingsDialog;

// Keeps each line the platform traces, so a test can compare them all in order.
struct Lines : TraceSink {
    void TraceLine(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

class KeySettingsDialogTest : public testing::Test {
protected:
    KeySettingsDialogTest() {
        // The settings are global, so they are reset both when the fixture is built and when it is
        // destroyed, and one test cannot leak bindings into another.
        GetSettings() = SettingsRecord{};
        p.platform.AddTraceSink(trace);
    }
    ~KeySettingsDialogTest() override {
        p.platform.RemoveTraceSink(trace);
        GetSettings() = SettingsRecord{};
    }

    // Chooses `action`, presses `key` in the field and "変更", as the player would.
    static void Bind(DialogModel& d, Action action, int key) {
        test::SetValue(d, D::kActions, static_cast<int>(action));
        DialogControl& field = *d.Control(D::kKey);
        // The field gets both the key's code and its name, as the field would hold them after a
        // press.
        field.value = key;
        field.text = KeyName(key);
        d.OnChange(D::kKey);
        ASSERT_TRUE(d.Control(D::kChange)->enabled);
        d.OnCommand(D::kChange);
    }
    static std::u16string Line(DialogModel& d, Action action) {
        // The list has one line per action in Action order, so the action's value is its index.
        return d.Control(D::kActions)->items.at(static_cast<size_t>(action));
    }
    std::string BindLine(std::u16string_view key) {
        // The settings are written into a fresh profile file and the Bind line read back; "(none)"
        // marks an absent line.
        ProfileFile file;
        WriteSettings(file, GetSettings(), false);
        return Utf16ToUtf8(file.Get(u"velmor", u"Bind." + std::u16string(key), u"(none)"));
    }

    test::ScopedDialogPlatform p;
    Lines trace;
};

const int kS = KeyOfName(u"S");
// Pad buttons are key codes offset from kPadFirst.
const int kPadY = key::kPadFirst + pad::kY;

TEST_F(KeySettingsDialogTest, ListsEachActionWithItsKeysAndButtonsInColumns) {
    D dialog(KeyBindings::Defaults());
    dialog.OnOpen();
    ASSERT_EQ(dialog.Control(D::kActions)->items.size(), size_t(kActionCount));
    // "スキップ" is four wide characters: eight columns, then spaces to the keys' column.
    EXPECT_EQ(Line(dialog, Action::Skip), u"スキップ" + std::u16string(10, u' ') +
                                              u"LCtrl,RCtrl,KP7,KP9" + std::u16string(7, u' ') +
                                              u"pad:rightshoulder");
    // An action with no keys and no buttons gets no padding.
    EXPECT_EQ(Line(dialog, Action::QuickLoad), u"クイックロード");
    // Nothing chosen, or no key pressed yet: nothing to change.
    EXPECT_FALSE(dialog.Control(D::kChange)->enabled);
    test::SetValue(dialog, D::kActions, 2);
    // An action is chosen now, but no key has been pressed into the field yet.
    EXPECT_FALSE(dialog.Control(D::kChange)->enabled);
}

TEST_F(KeySettingsDialogTest, AChangeReplacesTheKeysOfItsKindOnly) {
    D dialog(KeyBindings::Defaults());
    dialog.OnOpen();
    Bind(dialog, Action::Skip, kS);
    // A keyboard key replaces all of Skip's keys and keeps its pad button.
    EXPECT_EQ(WriteKeyList(dialog.Bindings().Keys(Action::Skip)), u"S,pad:rightshoulder");
    EXPECT_TRUE(
        Line(dialog, Action::Skip).starts_with(u"スキップ" + std::u16string(10, u' ') + u"S "));
    // A button replaces the buttons and keeps S; the action's own key is no conflict.
    Bind(dialog, Action::Skip, key::kPadFirst + pad::kRightStick);
    // S already belongs to Skip, so binding it there again is no conflict.
    Bind(dialog, Action::Skip, kS);
    EXPECT_EQ(WriteKeyList(dialog.Bindings().Keys(Action::Skip)), u"S,pad:rightstick");
    // The Ctrl keys it gave up may go to another action now.
    Bind(dialog, Action::QuickLoad, key::kLeftCtrl);
    EXPECT_EQ(WriteKeyList(dialog.Bindings().Keys(Action::QuickLoad)), u"LCtrl");
    // None of these changes showed a box.
    EXPECT_TRUE(p.platform.said.empty());
}

TEST_F(KeySettingsDialogTest, AKeyAnotherActionHoldsIsRefusedNamingThatAction) {
    D dialog(KeyBindings::Defaults());
    dialog.OnOpen();
    const struct {
        Action action;
        int key;
        std::u16string said;
    } cases[] = {
        {Action::Skip, key::kEnter, u"「Enter」は「進む」に割り当てられています。"},
        {Action::Auto, kPadY, u"「pad:y」は「履歴」に割り当てられています。"},
    };
    for (const auto& c : cases) {
        p.platform.said.clear();
        // The key is held by another action, so one box names it and the bindings stay as they
        // were.
        Bind(dialog, c.action, c.key);
        ASSERT_EQ(p.platform.said.size(), 1u);
        EXPECT_EQ(p.platform.said[0].text, c.said);
        EXPECT_EQ(p.platform.said[0].caption, u"キー設定");
        EXPECT_EQ(dialog.Bindings(), KeyBindings::Defaults()); // nothing changed
    }
}

TEST_F(KeySettingsDialogTest, DefaultRestoresTheBindingsOfAFreshInstall) {
    KeyBindings mine = KeyBindings::Defaults();
    mine.SetKeys(Action::Skip, {kS});
    // Quit is left with no keys at all, and Default gives it F12 back.
    mine.SetKeys(Action::Quit, {});
    D dialog(mine);
    dialog.OnOpen();
    dialog.OnCommand(D::kDefault);
    EXPECT_EQ(dialog.Bindings(), KeyBindings::Defaults());
    EXPECT_EQ(Line(dialog, Action::Quit), u"終了" + std::u16string(14, u' ') + u"F12");
}

TEST_F(KeySettingsDialogTest, OkKeepsTracesAndWritesTheChangedBindingsAndCancelNothing) {
    // The changes are made and then cancelled, so the global bindings, the trace and the written
    // file all keep the defaults.
    p.platform.play = [](DialogModel& d) {
        Bind(d, Action::Skip, kS);
        Bind(d, Action::Auto, key::kF1);
        d.OnCommand(kDialogCancel);
    };
    OpenKeySettings();
    EXPECT_EQ(GetSettings().bindings, KeyBindings::Defaults());
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_EQ(BindLine(u"Skip"), "LCtrl,RCtrl,KP7,KP9,pad:rightshoulder");

    p.platform.play = [](DialogModel& d) {
        Bind(d, Action::Skip, kS);
        Bind(d, Action::Auto, key::kF1);
        d.OnCommand(kDialogOk);
    };
    OpenKeySettings();
    EXPECT_EQ(GetSettings().bindings.ActionOf(kS), Action::Skip);
    // OK traces only the actions that changed, in this order, each with its full new list of keys
    // and buttons.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"F0 setting Bind.Skip S,pad:rightshoulder",
                                                     "F0 setting Bind.Auto F1,pad:x"}));
    EXPECT_EQ(BindLine(u"Skip"), "S,pad:rightshoulder");
    // Auto kept its pad button, since F1 replaced only the keys.
    EXPECT_EQ(BindLine(u"Auto"), "F1,pad:x");
}

} // namespace
} // namespace velmor
