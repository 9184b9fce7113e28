// The blobs of save.dat are outside input: a file may be damaged or made by hand. Each read
// path must take any bytes without reading past them, and what it reads must write back and
// read again unchanged. The first byte chooses the record; the rest is the blob.
#include "script/saves/SaveRecords.h"
#include "script/saves/SaveThumbnail.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace velmor;

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

void Common(const uint8_t* data, size_t size) {
    CommonRecord record;
    record.names = {u"family", u"given"};
    ReadCommon(data, size, record);
    std::vector<uint8_t> bytes = BuildCommon(record);
    Check(bytes.size() == CommonRecord::kSize);
    CommonRecord again;
    ReadCommon(bytes.data(), bytes.size(), again);
    Check(again == record);
}

void Names(const uint8_t* data, size_t size) {
    std::vector<std::u16string> names = ReadNameList(data, size);
    std::vector<uint8_t> bytes = BuildNameList(names);
    std::vector<std::u16string> again = ReadNameList(bytes.data(), bytes.size());
    // Reading replaced what Shift-JIS cannot say; from then on the list keeps.
    std::vector<uint8_t> twice = BuildNameList(again);
    Check(ReadNameList(twice.data(), twice.size()) == again);
}

void Values(const uint8_t* data, size_t size) {
    std::vector<SavedVariable> variables = ReadValueData(data, size);
    std::vector<uint8_t> bytes;
    size_t needed = 0;
    if (BuildValueData(variables, bytes, needed)) {
        Check(bytes.size() == needed && bytes.size() <= kValueDataBytes);
        std::vector<SavedVariable> again = ReadValueData(bytes.data(), bytes.size());
        std::vector<uint8_t> twice;
        Check(BuildValueData(again, twice, needed));
        Check(ReadValueData(twice.data(), twice.size()) == again);
    } else {
        Check(bytes.empty() && needed > kValueDataBytes);
    }
}

void Header(const uint8_t* data, size_t size) {
    SlotSummary summary = ReadSlotSummary(data, size);
    Check(summary.title.size() < SaveHeader::kTitleBytes);
    (void)summary.Title();
    // A load takes only whole headers.
    std::vector<uint8_t> header(data, data + size);
    header.resize(SaveHeader::kSize);
    int32_t page = ReadResumePage(header.data());
    SceneState scene = ReadSceneState(header.data());
    for (const SceneState::Field* field :
         {&scene.background, &scene.characters, &scene.music, &scene.effect1, &scene.effect2}) {
        Check(field->name.size() <= SceneState::kNameBytes);
        (void)field->Name();
    }
    std::vector<uint8_t> rebuilt =
        BuildSaveHeader(summary.title, summary.time, page, nullptr, nullptr, 0, scene);
    Check(ReadSceneState(rebuilt.data()) == scene && ReadResumePage(rebuilt.data()) == page);
}

void Thumbnail(const uint8_t* data, size_t size) {
    SlotThumbnail thumbnail = ReadSlotThumbnail(data, size);
    Check(thumbnail.bytes.size() == SaveHeader::kThumbnailBytes);
    if (ComPtr<DxDraw::DxSurface32> surface = thumbnail.MakeSurface()) {
        Check(surface->GetWidth() >= 1 && surface->GetBits() != nullptr);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint8_t* blob = data + 1;
    size_t length = size - 1;
    switch (data[0] % 5) {
    case 0:
        Common(blob, length);
        break;
    case 1:
        Names(blob, length);
        break;
    case 2:
        Values(blob, length);
        break;
    case 3:
        Header(blob, length);
        break;
    case 4:
        Thumbnail(blob, length);
        break;
    }
    return 0;
}
