// A game folder with the least the start needs (../e2e/MinimalGameData.h), for the runs of
// the whole game on the window backend.
#pragma once

#include "archive/SafWriter.h"

#include "../e2e/GameRun.h"

#include <filesystem>
#include <string>

namespace velmor::sdltest {

// Writes the game into `root`/game, `start` its start script and a black pixel the title's
// picture: the system archive packed from `root`/pack, the scripts as folders. False with
// `error` set when the archive cannot be packed.
inline bool WriteMinimalGame(const std::filesystem::path& root, const std::string& start,
                             std::string& error) {
    using test::WriteFile;
    const std::filesystem::path game = root / "game";
    WriteFile(root / "pack/SYSTEM.bmp", test::MinimalSystemBmp());
    std::filesystem::create_directories(game);
    if (!SafWriter(SafPackOptions{}).Pack(root / "pack", game / "system.saf", error)) {
        return false;
    }
    WriteFile(game / "script/data/_start.txt", start);
    WriteFile(game / "script/data/iv.txt", "");
    WriteFile(game / "script/data/config.xml", test::MinimalConfigXml());
    WriteFile(game / "script/data/brand.bmp", test::MinimalSystemBmp());
    WriteFile(game / "script/data/title/title.bmp", test::MinimalSystemBmp());
    std::filesystem::create_directories(game / "script/sound");
    return true;
}

} // namespace velmor::sdltest
