// The byte layouts of the save file "save.dat": the global records COMMON, SCENE and
// ALBUM, the variables of a slot (value_data) and a slot's fixed-size header SAVEDATA2.
// Every record is built and read byte by byte in little-endian order; a blob read from
// the file is never copied past the record it fills, and a name ends at its zero byte or
// at the end of the blob, whichever comes first, so a damaged file cannot overrun.
#pragma once

#include "lib/WinTypes.h"
#include "script/saves/SceneState.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

namespace TextScript {
class VariableStore;
}

// COMMON: the last slot saved into, the player's two names and the read-page bits.
struct CommonRecord {
    static constexpr size_t kSize = 2308;
    static constexpr size_t kLastSlotOffset = 0;
    static constexpr size_t kNameOffset[2] = {4, 132};
    static constexpr size_t kNameBytes = 128;                // 64 UTF-16 units
    static constexpr size_t kNameChars = kNameBytes / 2 - 1; // and the terminating zero
    static constexpr size_t kReadPagesOffset = 260;
    static constexpr size_t kReadPagesBytes = 2048;

    int32_t lastSlot = -1; // list index (slot number - 1) of the slot last saved into; -1 none
    std::array<std::u16string, 2> names; // [0] family name (#1), [1] given name (#2)
    std::array<uint8_t, kReadPagesBytes> readPages{};

    bool operator==(const CommonRecord&) const = default;
};

// The 2,308 bytes of `record`; a name longer than kNameChars is cut there.
std::vector<uint8_t> BuildCommon(const CommonRecord& record);
// Reads a COMMON blob of `size` bytes into `record`. A blob shorter than the record
// leaves the fields it does not reach as they were (the engine's defaults), a longer
// one is read only as far as the record goes.
void ReadCommon(const uint8_t* data, size_t size, CommonRecord& record);

// SCENE and ALBUM: each name in Shift-JIS with a zero byte, then one more zero byte.
// A name that Shift-JIS cannot hold keeps "?" for the characters it lacks; an empty name
// is left out, since it would end the list.
std::vector<uint8_t> BuildNameList(const std::vector<std::u16string>& names);
// The names up to the first empty one or the end of the blob.
std::vector<std::u16string> ReadNameList(const uint8_t* data, size_t size);

// value_data: each variable's Shift-JIS name, a zero byte and its value as a signed
// 32-bit number, then a zero byte; the whole blob must fit in kValueDataBytes.
constexpr size_t kValueDataBytes = 65536;

struct SavedVariable {
    std::u16string name;
    int32_t value = 0;
    bool operator==(const SavedVariable&) const = default;
};

// The integer variables of `store` in store order, as value_data keeps them: text records
// and names that cannot be written so that they read back (empty, holding a zero, or not
// Shift-JIS) are left out.
std::vector<SavedVariable> SavedVariables(const TextScript::VariableStore& store);
// Builds the blob of SavedVariables(store) into `out`. False, with `out` left empty, when it
// would pass kValueDataBytes; `needed` receives the size the blob would have in either case.
bool BuildValueData(const TextScript::VariableStore& store, std::vector<uint8_t>& out,
                    size_t& needed);
// The same for a list of variables (the form a load returns).
bool BuildValueData(const std::vector<SavedVariable>& variables, std::vector<uint8_t>& out,
                    size_t& needed);
// The variables of a blob, up to the empty name that ends it, the end of the blob, or a
// record whose value the blob cuts short.
std::vector<SavedVariable> ReadValueData(const uint8_t* data, size_t size);

// SAVEDATA2, a slot's header.
struct SaveHeader {
    static constexpr size_t kSize = 65796;
    static constexpr size_t kTitleOffset = 4;
    static constexpr size_t kTitleBytes = 36; // zero-terminated and zero-padded
    static constexpr size_t kTimeOffset = 40;
    static constexpr size_t kPageOffset = 56;
    static constexpr size_t kSummaryBytes = 56; // title and save time
    static constexpr size_t kThumbnailOffset = 60;
    static constexpr size_t kThumbnailInfoBytes = 40;
    static constexpr size_t kThumbnailPixelsOffset = 100;
    static constexpr size_t kThumbnailPixelBytes = 65536;
    static constexpr size_t kThumbnailBytes = kThumbnailInfoBytes + kThumbnailPixelBytes;
    static constexpr size_t kSceneOffset = 65636; // background, characters, music, effects
    static constexpr size_t kSceneFieldBytes = 32;
};

// The title as the header keeps it: Shift-JIS ("?" for characters it lacks), cut to 35
// bytes without splitting a two-byte character.
std::string SaveTitleBytes(std::u16string_view title);

// A header with `title` (Shift-JIS bytes, cut to 35), the save time, the resume page, the
// thumbnail's 40-byte info header and pixels (none: zeros, so the slot shows no picture;
// bytes past kThumbnailPixelBytes are not taken) and the five scene fields.
std::vector<uint8_t> BuildSaveHeader(std::string_view title, const SYSTEMTIME& time, int32_t page,
                                     const uint8_t* thumbnailInfo, const uint8_t* thumbnailPixels,
                                     size_t thumbnailPixelBytes, const SceneState& scene);
// Zeroes the title field of a whole header and writes `title` (Shift-JIS, cut to 35).
void WriteSaveTitle(uint8_t* header, std::string_view title);

// What the slot list shows of a slot: its title and save time.
struct SlotSummary {
    std::string title; // Shift-JIS bytes, at most 35
    SYSTEMTIME time;
    // The slot's header is not one (NULL, or of another size than a header has): its
    // summary means nothing, and the slot cannot be loaded.
    bool damaged = false;

    std::u16string Title() const;
};
// Reads the first 56 bytes of a header blob of `size` bytes (a shorter one reads as if
// padded with zeros); a blob that is not a header's size is marked damaged.
SlotSummary ReadSlotSummary(const uint8_t* data, size_t size);
// The resume page and the scene fields of a whole header.
int32_t ReadResumePage(const uint8_t* header);
SceneState ReadSceneState(const uint8_t* header);

// Little-endian access for the records.
inline uint32_t ReadLe32At(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void WriteLe32At(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = uint8_t(v >> (8 * i));
    }
}

} // namespace velmor
