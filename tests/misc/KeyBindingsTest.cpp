// The binding model: the ini form read and written, names of either case, the defaults,
// a key refused when another action holds it, and malformed or conflicting entries that
// fall back to their defaults (with a line on standard error).
#include "misc/KeyBindings.h"

#include "misc/ProfileFile.h"
#include "platform/PadNames.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <string>

namespace velmor {
namespace {

constexpr int kS = 0x1F;
constexpr int kPadA = key::kPadFirst + pad::kA;
constexpr int kPadRightShoulder = key::kPadFirst + pad::kRightShoulder;

TEST(KeyBindings, ListsParseAndWriteInTheIniForm) {
    struct Case {
        const char16_t* text;
        std::optional<KeyList> keys;
        const char16_t* written; // none: as read
    } cases[] = {
        {u"LCtrl,RCtrl,pad:rightshoulder",
         KeyList{key::kLeftCtrl, key::kRightCtrl, kPadRightShoulder}, nullptr},
        {u" s , PAD:A ", KeyList{kS, kPadA}, u"S,pad:a"},
        {u"KP0,F12,Enter,Space,1,0",
         KeyList{key::kKeypad0, key::kF12, key::kEnter, key::kSpace, 0x02, 0x0B}, nullptr},
        {u"", KeyList{}, nullptr},
        {u"Ctrl", std::nullopt, nullptr},        // no such name
        {u"pad:trigger", std::nullopt, nullptr}, // no such button
        {u"S,,Enter", std::nullopt, nullptr},    // an empty name
        {u"S,s", std::nullopt, nullptr},         // a key twice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        const std::optional<KeyList> keys = ParseKeyList(c.text);
        EXPECT_EQ(keys, c.keys);
        if (keys) {
            EXPECT_EQ(WriteKeyList(*keys), c.written ? c.written : c.text);
        }
    }
}

TEST(KeyBindings, ARebindReplacesTheKeysOfItsKindAndRefusesAKeyHeldElsewhere) {
    KeyBindings b = KeyBindings::Defaults();
    EXPECT_EQ(b.ActionOf(key::kEnter), Action::GoOn);
    EXPECT_EQ(b.ActionOf(kPadRightShoulder), Action::Skip);
    EXPECT_EQ(b.ActionOf(kS), std::nullopt);

    EXPECT_EQ(b.Rebind(Action::Skip, kS), std::nullopt);
    EXPECT_EQ(b.Keys(Action::Skip), (KeyList{kS, kPadRightShoulder})) << "the keyboard's replaced";
    EXPECT_EQ(b.Rebind(Action::Skip, key::kPadFirst + pad::kLeftStick), std::nullopt);
    EXPECT_EQ(b.Keys(Action::Skip), (KeyList{kS, key::kPadFirst + pad::kLeftStick}));

    const KeyBindings before = b;
    EXPECT_EQ(b.Rebind(Action::Auto, key::kEnter), Action::GoOn);
    EXPECT_EQ(b.Rebind(Action::Auto, kPadA), Action::GoOn);
    EXPECT_EQ(b, before) << "a refused key changes nothing";
    EXPECT_EQ(b.Rebind(Action::GoOn, key::kEnter), std::nullopt) << "its own key again";
}

TEST(KeyBindings, TheFileIsReadBackAndBadEntriesFallBackToTheirDefaults) {
    const KeyBindings defaults = KeyBindings::Defaults();
    ProfileFile written;
    KeyBindings mine = defaults;
    ASSERT_EQ(mine.Rebind(Action::Skip, kS), std::nullopt);
    WriteKeyBindings(written, u"velmor", mine);
    EXPECT_NE(written.Text().find("Bind.Skip=S,pad:rightshoulder"), std::string::npos)
        << written.Text();
    ProfileFile reread;
    reread.Parse(written.Text());
    EXPECT_EQ(ReadKeyBindings(reread, u"velmor"), mine);

    ProfileFile file;
    file.Parse("[velmor]\n"
               "Bind.Skip=S\n"          // kept
               "Bind.Auto=Bogus,X\n"    // malformed: the default
               "Bind.Backlog=S\n"       // Skip's key: the default
               "Bind.QuickLoad=Enter\n" // kept; GoOn's default loses Enter
               "Bind.Quit=\n");         // bound to nothing
    const KeyBindings b = ReadKeyBindings(file, u"velmor");
    EXPECT_EQ(b.Keys(Action::Skip), KeyList{kS});
    EXPECT_EQ(b.Keys(Action::Auto), defaults.Keys(Action::Auto));
    EXPECT_EQ(b.Keys(Action::Backlog), defaults.Keys(Action::Backlog));
    EXPECT_EQ(b.Keys(Action::QuickLoad), KeyList{key::kEnter});
    EXPECT_EQ(b.Keys(Action::GoOn), (KeyList{key::kKeypadEnter, key::kSpace, kPadA}));
    EXPECT_EQ(b.Keys(Action::Quit), KeyList{});
    EXPECT_EQ(b.Keys(Action::HideWindow), defaults.Keys(Action::HideWindow)) << "absent";
}

} // namespace
} // namespace velmor
