/*
 * Keeps, for each action, the list of device keys that triggers it, and moves those lists to and
 * from the profile as comma-separated key names under Bind. entries. Defaults supplies the
 * built-in lists. Rebind gives a key to one action unless another holds it. Reading builds a set
 * in which no key belongs to two actions.
 */
#include "misc/KeyBindings.h"

#include "lib/Text.h"
#include "misc/Debug.h"
#include "misc/ProfileFile.h"
#include "platform/PadNames.h"
#include "platform/Platform.h"

#include <algorithm>

namespace velmor {

namespace {

// InfoOf indexes this by the Action value, so rows follow Action's order; the first string names
// the profile entry.
constexpr ActionInfo kActions[kActionCount] = {
    {u"GoOn", u"進む"},
    {u"HideWindow", u"ウィンドウを消す"},
    {u"Skip", u"スキップ"},
    {u"Auto", u"オート"},
    {u"Backlog", u"履歴"},
    {u"QuickSave", u"クイックセーブ"},
    {u"QuickLoad", u"クイックロード"},
    {u"StepBack", u"少し戻る"},
    {u"FullScreen", u"フルスクリーン"},
    {u"Quit", u"終了"},
};

int Pad(int button) {
    return key::kPadFirst + button;
}

} // namespace

const ActionInfo& InfoOf(Action action) {
    return kActions[static_cast<size_t>(action)];
}

KeyBindings KeyBindings::Defaults() {
    KeyBindings b;
    // Keyboard keys precede controller buttons, the order Rebind keeps; QuickLoad and FullScreen
    // start unbound.
    b.SetKeys(Action::GoOn, {key::kEnter, key::kKeypadEnter, key::kSpace, Pad(pad::kA)});
    b.SetKeys(Action::HideWindow, {key::kEscape, key::kKeypad0, Pad(pad::kB)});
    b.SetKeys(Action::Skip, {key::kLeftCtrl, key::kRightCtrl, key::kKeypad7, key::kKeypad9,
                             Pad(pad::kRightShoulder)});
    b.SetKeys(Action::Auto, {Pad(pad::kX)});
    b.SetKeys(Action::Backlog, {Pad(pad::kY)});
    b.SetKeys(Action::QuickSave, {Pad(pad::kBack)});
    b.SetKeys(Action::QuickLoad, {});
    b.SetKeys(Action::StepBack, {Pad(pad::kLeftShoulder)});
    b.SetKeys(Action::FullScreen, {});
    b.SetKeys(Action::Quit, {key::kF12});
    return b;
}

std::optional<Action> KeyBindings::ActionOf(int k) const {
    for (int a = 0; a < kActionCount; ++a) {
        const KeyList& keys = m_keys[static_cast<size_t>(a)];
        if (std::find(keys.begin(), keys.end(), k) != keys.end()) {
            return static_cast<Action>(a);
        }
    }
    return std::nullopt;
}

std::optional<Action> KeyBindings::Rebind(Action action, int k) {
    // A key held by another action is refused, and that action is returned with nothing changed.
    if (std::optional<Action> holder = ActionOf(k); holder && *holder != action) {
        return holder;
    }
    KeyList& keys = m_keys[static_cast<size_t>(action)];
    // Drops every key of k's kind: GoOn's Enter, keypad Enter, Space and A rebound to F1 become F1
    // and A.
    std::erase_if(keys, [&](int other) { return IsPadKey(other) == IsPadKey(k); });
    // The keyboard's keys come before the buttons, as the defaults list them.
    keys.insert(IsPadKey(k) ? keys.end() : keys.begin(), k);
    return std::nullopt;
}

std::u16string WriteKeyList(const KeyList& keys) {
    std::u16string out;
    for (int k : keys) {
        // An empty list gives an empty string, which ParseKeyList reads back as no keys.
        out += (out.empty() ? u"" : u",") + KeyName(k);
    }
    return out;
}

std::optional<KeyList> ParseKeyList(std::u16string_view text) {
    KeyList keys;
    if (text.find_first_not_of(u' ') == std::u16string_view::npos) {
        return keys; // bound to nothing
    }
    // After the last piece, start passes the size and the loop stops, so a trailing comma yields a
    // final empty name.
    for (size_t start = 0; start <= text.size();) {
        size_t comma = text.find(u',', start);
        comma = comma == std::u16string_view::npos ? text.size() : comma;
        const int k = KeyOfName(text.substr(start, comma - start));
        // An unknown name (0) or a key named twice rejects the whole list.
        if (k == 0 || std::find(keys.begin(), keys.end(), k) != keys.end()) {
            return std::nullopt;
        }
        keys.push_back(k);
        start = comma + 1;
    }
    return keys;
}

// The entries of the file first, each whole or not at all; then the defaults of the
// actions without one, less the keys an entry took.
KeyBindings ReadKeyBindings(const ProfileFile& profile, std::u16string_view section) {
    const KeyBindings defaults = KeyBindings::Defaults();
    KeyBindings b;
    std::array<bool, kActionCount> fromFile{};
    for (int a = 0; a < kActionCount; ++a) {
        const auto action = static_cast<Action>(a);
        const std::u16string key = u"Bind." + std::u16string(InfoOf(action).key);
        const std::optional<std::u16string> found = profile.Find(section, key);
        if (!found) {
            continue;
        }
        const std::u16string& text = *found;
        std::optional<KeyList> keys = ParseKeyList(text);
        // b holds only entries read so far, so when two entries share a key, the later action
        // falls back to its default.
        const bool taken = keys && std::any_of(keys->begin(), keys->end(),
                                               [&](int k) { return b.ActionOf(k).has_value(); });
        if (!keys || taken) {
            DebugPrint(
                u"velmor.ini: %s=%s %s; the default is used\n", key, text,
                std::u16string(keys ? u"takes another action's key" : u"is not a list of keys"));
            continue;
        }
        b.SetKeys(action, *keys);
        fromFile[static_cast<size_t>(a)] = true;
    }
    // With Space bound to Auto in the file and no GoOn entry, GoOn gets Enter, keypad Enter and A.
    for (int a = 0; a < kActionCount; ++a) {
        if (fromFile[static_cast<size_t>(a)]) {
            continue;
        }
        const auto action = static_cast<Action>(a);
        KeyList keys;
        for (int k : defaults.Keys(action)) {
            if (!b.ActionOf(k)) {
                keys.push_back(k);
            }
        }
        b.SetKeys(action, keys);
    }
    return b;
}

void WriteKeyBindings(ProfileFile& profile, std::u16string_view section, const KeyBindings& b) {
    for (int a = 0; a < kActionCount; ++a) {
        const auto action = static_cast<Action>(a);
        // Every action is written, an unbound one as an empty value.
        profile.Set(section, u"Bind." + std::u16string(InfoOf(action).key),
                    WriteKeyList(b.Keys(action)));
    }
}

} // namespace velmor
