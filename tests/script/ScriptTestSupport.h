// What the game layer's tests share: the text tests' frames (a fake clock and input, the
// task levels run each frame) with a trace kept in memory, a root group the game's screen
// goes into, a game session of the test's own with that root, the settings set back to
// their defaults, and a script compiled into the game's own group.
#pragma once

#include "../dxdraw/TextTestSupport.h"
#include "dxdraw/DxDrawGroup.h"
#include "lib/Text.h"
#include "misc/Settings.h"
#include "platform/TraceSink.h"
#include "script/core/GameSession.h"
#include "script/story/ScriptStateGroup_App.h"
#include "textscript/ScriptHost.h"
#include "textscript/ScriptRunState.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::test {

// Keeps the events of every trace line, without the frame number.
class TraceEvents final : public TraceSink {
public:
    void TraceLine(std::string_view line) override {
        const size_t space = line.find(' ');
        events.emplace_back(space == std::string_view::npos ? line : line.substr(space + 1));
    }
    bool Has(std::string_view event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    int Count(std::string_view event) const {
        return int(std::count(events.begin(), events.end(), event));
    }
    // The events so far, one a line, and forgets them.
    std::string Take() {
        std::string text;
        for (const std::string& e : events) {
            text += e + "\n";
        }
        events.clear();
        return text;
    }
    std::vector<std::string> events;
};

class GameFixture {
public:
    // A game without a save file, or with its save file in `dataFolder`.
    explicit GameFixture(std::string dataFolder = {}) : session(std::move(dataFolder)) {
        frames.platform.AddTraceSink(trace);
        GetSettings() = SettingsRecord{};
        TextScript::RunState() = TextScript::ScriptRunState{};
        session.hooks.root = &root;
    }
    ~GameFixture() { frames.platform.RemoveTraceSink(trace); }
    GameFixture(const GameFixture&) = delete;
    GameFixture& operator=(const GameFixture&) = delete;

    // Holds the left button down on the frames for which `down` says so.
    void ClickOn(std::function<bool(int frame)> down) {
        frames.script = [down](int f, FakePlatform& p) { p.SetKey(key::kMouseLeft, down(f)); };
    }

    TextFrames frames;
    TraceEvents trace;
    DxDraw::DxDrawGroup root;
    // The game the test plays, its hooks' root the group above.
    GameSession session;
};

// `utf8` as the Shift-JIS bytes a script file holds.
inline std::string Sjis(std::string_view utf8) {
    return Utf16ToCp932(Utf8ToUtf16(utf8)).value_or("");
}

// `script` (UTF-8) compiled into a group of `session`'s game, with an empty "iv.txt".
inline std::unique_ptr<ScriptStateGroup_App> CompileGame(GameSession& session,
                                                         std::string_view script) {
    auto group = std::make_unique<ScriptStateGroup_App>(session);
    TextScript::CompileScriptTexts(*group, "", u"test.txt", Sjis(script));
    return group;
}

} // namespace velmor::test
