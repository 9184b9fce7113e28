// The system section of "config.xml", read once at start-up: the player's default names,
// the title menu's place, the number of credit pictures, the title and album music, and
// where CHR and CHL put each character.
#pragma once

#include "archive/IArchive.h"
#include "lib/WinTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

// One entry of a position table: the character's letter (upper-cased, or '*' for every
// letter) and its x offset in pixels.
struct CharacterPosition {
    char16_t letter = 0;
    int32_t x = 0;
    friend bool operator==(const CharacterPosition&, const CharacterPosition&) = default;
};

struct SystemConfig {
    std::u16string firstName; // for the marker #1
    std::u16string lastName;  // for the marker #2
    POINT titleMenu;          // the title menu's first item
    int32_t creditCount = 0;  // the ending's credit pictures
    std::u16string titleMusic;
    std::u16string cgModeMusic;
    std::vector<CharacterPosition> chrPositions;
    std::vector<CharacterPosition> chlPositions;
};

// Reads "config.xml" from `scriptArchive`. A file that is missing, does not parse or lacks
// a required element or attribute is an engine error that names it.
SystemConfig LoadSystemConfig(IArchive* scriptArchive);
// The same for the bytes of a "config.xml" (Shift-JIS), without changing anything.
SystemConfig ReadSystemConfig(std::string_view xml);

// The x of the first entry whose letter is `letter` upper-cased or '*'; 0 with none.
int32_t PositionFor(const std::vector<CharacterPosition>& table, char16_t letter);

} // namespace velmor
