// What the game keeps across its script runs: the player's two names, the album's
// picture groups, the scenes unlocked for replay, the pages read, the message history of the run,
// and the changes the system settings dialog reports to the message window.
#pragma once

#include "script/core/MessageHistory.h"
#include "script/core/NameList.h"
#include "script/core/ReadPageSet.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmor {

struct GameRecords {
    // A name holds at most this many characters (a save slot keeps 64 with the zero).
    static constexpr size_t kNameChars = 63;
    // Bits of `settingsChanged`: the system settings set them when OK takes a change
    // over; the message window clears the skip and font bits once it has acted on them.
    static constexpr uint32_t kDisplaySpeedChanged = 0x2;
    static constexpr uint32_t kTextSkip1Changed = 0x4;
    static constexpr uint32_t kTextSkip2Changed = 0x8;
    static constexpr uint32_t kFontChanged = 0x10;

    // The player's names: [0] for the marker #1, [1] for #2. From config.xml at start-up,
    // then from the name dialog and the saves.
    std::array<std::u16string, 2> names;
    NameList album;  // the three-character groups of the pictures GRP has shown
    NameList scenes; // the scenes SFS unlocked for replay, upper-cased
    ReadPageSet readPages;
    MessageHistory history; // emptied when a script run starts and ends, and by a load
    uint32_t settingsChanged = 0;

    // Sets name `which` (0 or 1), cut to kNameChars characters.
    void SetName(size_t which, std::u16string_view name);
};

} // namespace velmor
