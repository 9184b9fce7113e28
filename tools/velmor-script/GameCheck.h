// The whole-game check of `velmor-script check`: the pictures, cells, sounds and labels that
// the scripts and "config.xml" name, each looked up as the engine looks it up.
#pragma once

#include "ScriptTool.h"

#include "lib/WinTypes.h"
#include "script/screens/SceneReplayLayout.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmor::tool {

class ConfigLines;

class GameChecker {
public:
    GameChecker(const GameArchives& game, TextScript::ScriptStateGroup& group);
    // Checks everything and prints each problem as "FILE(LINE): MESSAGE", the missing voices
    // last, under their speaking character. Returns the number of problems.
    int Run();

private:
    struct Picture {
        bool loaded = false;
        std::string error; // the loader's message when not loaded
        int32_t width = 0;
        int32_t height = 0;
    };
    enum class SoundState { kPlays, kMissing, kCompressed, kBroken };
    struct MissingVoices {
        std::u16string speaker;
        std::vector<std::pair<int32_t, std::string>> lines;
    };

    void Report(std::u16string_view file, int32_t line, const std::string& message);
    // Each picture is loaded once, however often it is named.
    const Picture& PictureOf(IArchive* archive, std::u16string_view name);
    bool CheckPicture(std::u16string_view file, int32_t line, const std::string& what,
                      IArchive* archive, std::u16string_view name);
    void CheckCells(std::u16string_view file, int32_t line, const std::string& what,
                    IArchive* archive, std::u16string_view name, const std::vector<RECT>& cells);
    SoundState SoundOf(std::u16string_view path);
    // `voice` is the voice command when the sound is a voice (missing ones are gathered).
    void CheckSound(std::u16string_view file, int32_t line, const std::string& what,
                    std::u16string_view folder, std::u16string_view name,
                    const TextScript::ScriptStateNode* voice);
    void CheckLabel(std::u16string_view file, int32_t line, std::u16string_view label);

    void CheckCommands();
    void CheckConfig();
    void CheckSystemSection(const std::string& text, const ConfigLines& lines);
    void CheckThumbnailPages(const std::string& text, const ConfigLines& lines,
                             std::u16string_view element, std::u16string_view pictures);
    void CheckAlbumEntry(int32_t line, const std::string& what,
                         const SceneReplayLayout::Entry& entry);
    void CheckBacklogFaces(const std::string& text, const ConfigLines& lines);
    // Every member of a SAF archive that the archive's end cuts short.
    void CheckMembers(std::u16string_view file, IArchive* archive);
    // The pictures of the brand logo and the manual, which no file of the game names.
    void CheckScreens();
    void CheckSystemImage();
    void CheckSystemSounds();
    void ReportMissingVoices();

    const GameArchives& m_game;
    TextScript::ScriptStateGroup& m_group;
    std::map<std::u16string, Picture> m_pictures;
    std::map<std::u16string, SoundState> m_sounds;
    std::map<std::u16string, MissingVoices> m_missingVoices; // by the voices' first letter
    int m_problems = 0;
};

} // namespace velmor::tool
