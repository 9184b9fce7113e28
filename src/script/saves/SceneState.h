// What the player sees and hears, in the form a save slot records it: the background,
// the character layer, the music and the two effect channels, each a kind and a name.
// The picture commands and the sound cues keep it up to date while a game runs; a load
// restores the screen and the sounds from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmor {

struct SceneState {
    // A name is kept as the save slot stores it: Shift-JIS bytes, at most this many (a
    // slot field is 32 bytes: the kind, the name and its terminating zero).
    static constexpr size_t kNameBytes = 30;

    // Background kinds.
    static constexpr uint8_t kBlack = 0;
    static constexpr uint8_t kWhite = 1;
    static constexpr uint8_t kPicture = 2;    // a GRP picture
    static constexpr uint8_t kCharacters = 3; // a CHR composite
    // Character layer: 0 none, 1 a CHL composite. Music: 0 none, 1 playing.
    // Effect channels: 0 none, 1 played once, 2 looping.
    static constexpr uint8_t kEffectOnce = 1;
    static constexpr uint8_t kEffectLoop = 2;

    struct Field {
        uint8_t kind = 0;
        std::string name; // Shift-JIS bytes, never more than kNameBytes

        // Stores `text` converted to Shift-JIS and cut to kNameBytes without splitting a
        // two-byte character; a character Shift-JIS lacks becomes "?".
        void SetName(std::u16string_view text);
        // The name as UTF-16.
        std::u16string Name() const;
        bool operator==(const Field&) const = default;
    };

    Field background;
    Field characters;
    Field music;
    Field effect1;
    Field effect2;

    bool operator==(const SceneState&) const = default;
};

} // namespace velmor
