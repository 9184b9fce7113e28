/*
 * Converts the save file's records between the game's types and their byte forms: the COMMON
 * record, the zero-separated name lists of SCENE and ALBUM, the value_data of variables and the
 * fixed-size slot header. Each Build function lays its bytes into a zero-filled buffer sized by
 * the SaveHeader and CommonRecord constants. Each Read function parses them back, padding short
 * data with zeros or stopping at the first incomplete entry. Text goes to Shift-JIS except the
 * player's names in COMMON, which are stored as UTF-16 little-endian units.
 */
#include "script/saves/SaveRecords.h"

#include "lib/Text.h"
#include "textscript/VariableStore.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace velmor {

namespace {

// The Shift-JIS form of `text`, "?" for each character Shift-JIS lacks, cut to `limit`
// bytes without splitting a character.
std::string ToCp932(std::u16string_view text, size_t limit) {
    // The whole text is taken at once only when it converts and fits in `limit`; otherwise it is
    // rebuilt one character at a time.
    if (auto whole = Utf16ToCp932(text); whole && whole->size() <= limit) {
        return *whole;
    }
    std::string out;
    // NextCodePoint moves `i` past one character, so each piece is converted alone and one that
    // cannot convert becomes "?".
    for (size_t i = 0; i < text.size();) {
        size_t start = i;
        NextCodePoint(text, i);
        std::string bytes = Utf16ToCp932(text.substr(start, i - start)).value_or("?");
        // Stops at the first character that would overflow, so a two-byte character is never
        // split: with a limit of 34, 33 bytes kept and a 2-byte character next, the result stays
        // at 33 bytes.
        if (out.size() + bytes.size() > limit) {
            break;
        }
        out += bytes;
    }
    return out;
}

// The bytes from `data` up to the first zero or `size`, whichever comes first.
std::string_view ZeroTerminated(const uint8_t* data, size_t size) {
    const void* zero = std::memchr(data, 0, size);
    size_t length = zero ? size_t(static_cast<const uint8_t*>(zero) - data) : size;
    return {reinterpret_cast<const char*>(data), length};
}

void WriteLe16At(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
uint16_t ReadLe16At(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

// A name of value_data: the Shift-JIS bytes, or nothing when they would not read back as
// the same name.
std::optional<std::string> VariableNameBytes(std::u16string_view name) {
    std::optional<std::string> bytes = Utf16ToCp932(name);
    // An empty name, or one with a zero byte, would end the entry early when read back, so it is
    // not saved.
    if (!bytes || bytes->empty() || bytes->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return bytes;
}

template <typename Each>
bool BuildValueDataWith(const Each& forEach, std::vector<uint8_t>& out, size_t& needed) {
    out.clear();
    // The first pass only counts each entry (name, its zero, 4 value bytes), so nothing is built
    // when the total passes kValueDataBytes; `needed` reports the size either way. For the names
    // "a" and "bc": 1 + (1+1+4) + (2+1+4) = 14.
    needed = 1; // the final zero
    forEach([&](std::u16string_view name, int32_t) {
        if (auto bytes = VariableNameBytes(name)) {
            needed += bytes->size() + 1 + 4;
        }
    });
    if (needed > kValueDataBytes) {
        return false;
    }
    out.reserve(needed);
    forEach([&](std::u16string_view name, int32_t value) {
        if (auto bytes = VariableNameBytes(name)) {
            out.insert(out.end(), bytes->begin(), bytes->end());
            out.push_back(0);
            uint8_t le[4];
            WriteLe32At(le, uint32_t(value));
            out.insert(out.end(), le, le + 4);
        }
    });
    // The final zero reads back as an empty name, which ends ReadValueData.
    out.push_back(0);
    return true;
}

void WriteSceneField(uint8_t* p, const SceneState::Field& field) {
    std::memset(p, 0, SaveHeader::kSceneFieldBytes);
    // The field is kept as one zero-terminated string that starts with the kind: a kind
    // of 0 ends it at once, so such a field keeps no name.
    if (field.kind == 0) {
        return;
    }
    p[0] = field.kind;
    // The name is cut at its first zero and at kNameBytes; the buffer was zeroed, so the rest of
    // the field stays zero.
    size_t length = std::min(
        ZeroTerminated(reinterpret_cast<const uint8_t*>(field.name.data()), field.name.size())
            .size(),
        SceneState::kNameBytes);
    std::memcpy(p + 1, field.name.data(), length);
}

SceneState::Field ReadSceneField(const uint8_t* p) {
    SceneState::Field field;
    field.kind = p[0];
    if (field.kind != 0) {
        // A kind of 0 reads back with an empty name, matching what WriteSceneField stores.
        field.name = std::string(ZeroTerminated(p + 1, SceneState::kNameBytes));
    }
    return field;
}

// The order of this table fixes where each field sits in the header; the writer and the reader
// both walk it.
SceneState::Field SceneState::*const kSceneFields[] = {&SceneState::background,
                                                       &SceneState::characters, &SceneState::music,
                                                       &SceneState::effect1, &SceneState::effect2};

} // namespace

std::vector<uint8_t> BuildCommon(const CommonRecord& record) {
    // The zero-filled buffer gives names shorter than kNameChars their terminating zero unit.
    std::vector<uint8_t> out(CommonRecord::kSize, 0);
    WriteLe32At(out.data() + CommonRecord::kLastSlotOffset, uint32_t(record.lastSlot));
    for (size_t which = 0; which < 2; ++which) {
        const std::u16string& name = record.names[which];
        // Longer names are cut; a name of exactly kNameChars has no zero after it, which
        // ReadCommon allows by stopping at kNameChars.
        size_t units = std::min(name.size(), CommonRecord::kNameChars);
        uint8_t* p = out.data() + CommonRecord::kNameOffset[which];
        for (size_t i = 0; i < units; ++i) {
            WriteLe16At(p + 2 * i, uint16_t(name[i]));
        }
    }
    std::copy(record.readPages.begin(), record.readPages.end(),
              out.begin() + CommonRecord::kReadPagesOffset);
    return out;
}

void ReadCommon(const uint8_t* data, size_t size, CommonRecord& record) {
    // Starting from the record's own bytes means data shorter than kSize leaves the fields it does
    // not reach at their current values, and null data changes nothing but cutting the names.
    std::vector<uint8_t> bytes = BuildCommon(record);
    if (data) {
        std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
    }
    record.lastSlot = int32_t(ReadLe32At(bytes.data() + CommonRecord::kLastSlotOffset));
    for (size_t which = 0; which < 2; ++which) {
        const uint8_t* p = bytes.data() + CommonRecord::kNameOffset[which];
        std::u16string name;
        for (size_t i = 0; i < CommonRecord::kNameChars; ++i) {
            char16_t unit = char16_t(ReadLe16At(p + 2 * i));
            if (unit == 0) {
                break;
            }
            name.push_back(unit);
        }
        record.names[which] = std::move(name);
    }
    std::copy_n(bytes.begin() + CommonRecord::kReadPagesOffset, CommonRecord::kReadPagesBytes,
                record.readPages.begin());
}

std::vector<uint8_t> BuildNameList(const std::vector<std::u16string>& names) {
    std::vector<uint8_t> out;
    for (const std::u16string& name : names) {
        // No size limit here; the name is then cut at its first zero and skipped if empty, because
        // an empty entry would end the list when read.
        std::string bytes = ToCp932(name, SIZE_MAX);
        bytes.resize(
            ZeroTerminated(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()).size());
        if (bytes.empty()) {
            continue;
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
        out.push_back(0);
    }
    // The closing zero: an empty list is a single zero byte.
    out.push_back(0);
    return out;
}

std::vector<std::u16string> ReadNameList(const uint8_t* data, size_t size) {
    std::vector<std::u16string> names;
    size_t at = 0;
    // Reading stops at the end of the data or at the first empty entry; a last entry without its
    // zero is still read up to `size`.
    while (data && at < size) {
        std::string_view name = ZeroTerminated(data + at, size - at);
        if (name.empty()) {
            break;
        }
        names.push_back(Cp932ToUtf16Lenient(name));
        at += name.size() + 1;
    }
    return names;
}

std::vector<SavedVariable> SavedVariables(const TextScript::VariableStore& store) {
    std::vector<SavedVariable> variables;
    for (const auto& [key, record] : store) {
        if (record.type == TextScript::VariableRecord::kInteger && VariableNameBytes(record.name)) {
            variables.push_back({std::u16string(std::u16string_view(record.name)), record.value});
        }
    }
    return variables;
}

bool BuildValueData(const TextScript::VariableStore& store, std::vector<uint8_t>& out,
                    size_t& needed) {
    return BuildValueData(SavedVariables(store), out, needed);
}

bool BuildValueData(const std::vector<SavedVariable>& variables, std::vector<uint8_t>& out,
                    size_t& needed) {
    auto forEach = [&variables](const auto& visit) {
        for (const SavedVariable& v : variables) {
            visit(std::u16string_view(v.name), v.value);
        }
    };
    return BuildValueDataWith(forEach, out, needed);
}

std::vector<SavedVariable> ReadValueData(const uint8_t* data, size_t size) {
    std::vector<SavedVariable> variables;
    size_t at = 0;
    while (data && at < size) {
        std::string_view name = ZeroTerminated(data + at, size - at);
        // An entry needs its name, a zero and 4 value bytes; when no zero is found, valueAt is
        // size + 1, so a truncated entry ends the read.
        size_t valueAt = at + name.size() + 1;
        if (name.empty() || valueAt > size || size - valueAt < 4) {
            break;
        }
        variables.push_back({Cp932ToUtf16Lenient(name), int32_t(ReadLe32At(data + valueAt))});
        at = valueAt + 4;
    }
    return variables;
}

std::string SaveTitleBytes(std::u16string_view title) {
    // One byte is kept for the terminating zero.
    return ToCp932(title, SaveHeader::kTitleBytes - 1);
}

std::vector<uint8_t> BuildSaveHeader(std::string_view title, const SYSTEMTIME& time, int32_t page,
                                     const uint8_t* thumbnailInfo, const uint8_t* thumbnailPixels,
                                     size_t thumbnailPixelBytes, const SceneState& scene) {
    std::vector<uint8_t> out(SaveHeader::kSize, 0);
    WriteSaveTitle(out.data(), title);
    // The eight SYSTEMTIME fields, 2 bytes each, in the order ReadSlotSummary reads them back.
    const uint16_t fields[8] = {time.wYear, time.wMonth,  time.wDayOfWeek, time.wDay,
                                time.wHour, time.wMinute, time.wSecond,    time.wMilliseconds};
    for (size_t i = 0; i < 8; ++i) {
        WriteLe16At(out.data() + SaveHeader::kTimeOffset + 2 * i, fields[i]);
    }
    WriteLe32At(out.data() + SaveHeader::kPageOffset, uint32_t(page));
    // Without a thumbnail the info and pixels stay zero; pixel data shorter than
    // kThumbnailPixelBytes leaves the rest zero.
    if (thumbnailInfo) {
        std::memcpy(out.data() + SaveHeader::kThumbnailOffset, thumbnailInfo,
                    SaveHeader::kThumbnailInfoBytes);
    }
    if (thumbnailPixels) {
        std::memcpy(out.data() + SaveHeader::kThumbnailPixelsOffset, thumbnailPixels,
                    std::min(thumbnailPixelBytes, SaveHeader::kThumbnailPixelBytes));
    }
    for (size_t i = 0; i < std::size(kSceneFields); ++i) {
        WriteSceneField(out.data() + SaveHeader::kSceneOffset + i * SaveHeader::kSceneFieldBytes,
                        scene.*kSceneFields[i]);
    }
    return out;
}

void WriteSaveTitle(uint8_t* header, std::string_view title) {
    uint8_t* p = header + SaveHeader::kTitleOffset;
    std::memset(p, 0, SaveHeader::kTitleBytes);
    // The title is cut at its first zero and at kTitleBytes - 1, so the field always keeps a
    // terminating zero.
    std::string_view kept = ZeroTerminated(reinterpret_cast<const uint8_t*>(title.data()),
                                           std::min(title.size(), SaveHeader::kTitleBytes - 1));
    std::memcpy(p, kept.data(), kept.size());
}

std::u16string SlotSummary::Title() const {
    return Cp932ToUtf16Lenient(title);
}

SlotSummary ReadSlotSummary(const uint8_t* data, size_t size) {
    // Only the first kSummaryBytes are needed; shorter or null data reads as zeros.
    uint8_t bytes[SaveHeader::kSummaryBytes] = {};
    if (data) {
        std::memcpy(bytes, data, std::min(size, sizeof bytes));
    }
    SlotSummary summary;
    // A header of the wrong size is marked damaged, but its title and time are still read from
    // what there is.
    summary.damaged = !data || size != SaveHeader::kSize;
    summary.title =
        std::string(ZeroTerminated(bytes + SaveHeader::kTitleOffset, SaveHeader::kTitleBytes - 1));
    uint16_t* fields[8] = {&summary.time.wYear,      &summary.time.wMonth,
                           &summary.time.wDayOfWeek, &summary.time.wDay,
                           &summary.time.wHour,      &summary.time.wMinute,
                           &summary.time.wSecond,    &summary.time.wMilliseconds};
    for (size_t i = 0; i < 8; ++i) {
        *fields[i] = ReadLe16At(bytes + SaveHeader::kTimeOffset + 2 * i);
    }
    return summary;
}

// No size check here: the caller passes a whole header.
int32_t ReadResumePage(const uint8_t* header) {
    return int32_t(ReadLe32At(header + SaveHeader::kPageOffset));
}

// Each field is read from the slot of the header that kSceneFields gives it.
SceneState ReadSceneState(const uint8_t* header) {
    SceneState scene;
    for (size_t i = 0; i < std::size(kSceneFields); ++i) {
        scene.*kSceneFields[i] =
            ReadSceneField(header + SaveHeader::kSceneOffset + i * SaveHeader::kSceneFieldBytes);
    }
    return scene;
}

} // namespace velmor
