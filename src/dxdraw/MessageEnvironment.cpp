/*
 * Keeps the game's callbacks, the system image and the cell table in one function-local static
 * that every accessor reaches through Current(). Reset replaces that record wholesale with a
 * default one. An unset callback falls back to an empty name or to no skipping.
 */
#include "dxdraw/MessageEnvironment.h"

#include <utility>

namespace velmor::TextScript {

namespace {

struct Environment {
    MessageEnvironment::NameProvider names;
    MessageEnvironment::SkipQuery skipping;
    ComPtr<DxDraw::DxSurface32> systemImage;
    std::vector<DxDraw::SpriteCell> cells;
};

Environment& Current() {
    // A function-local static is built on first use, so it is ready whenever the first setter or
    // getter runs.
    static Environment environment;
    return environment;
}

// The number of consecutive cell-table entries that each cursor takes.
constexpr int32_t kCursorCells = 4;

} // namespace

void MessageEnvironment::SetNameProvider(NameProvider provider) {
    Current().names = std::move(provider);
}

std::u16string MessageEnvironment::PlayerName(int which) {
    return Current().names ? Current().names(which) : std::u16string();
}

void MessageEnvironment::SetSkipQuery(SkipQuery query) {
    Current().skipping = std::move(query);
}

bool MessageEnvironment::SkippingOn() {
    return Current().skipping && Current().skipping();
}

void MessageEnvironment::SetSystemImage(ComPtr<DxDraw::DxSurface32> image,
                                        std::vector<DxDraw::SpriteCell> cells) {
    Current().systemImage = std::move(image);
    Current().cells = std::move(cells);
}

DxDraw::DxSurface32* MessageEnvironment::SystemImage() {
    return Current().systemImage.Get();
}

const DxDraw::SpriteCell* MessageEnvironment::CursorCells(int32_t cursor) {
    const auto& cells = Current().cells;
    // The bound is computed in 64 bits so a huge cursor cannot overflow. For example, with 10
    // cells, cursor 1 needs 8 ≤ 10 and is served, while cursor 2 needs 12 and gets null.
    if (cursor < 0 || (int64_t(cursor) + 1) * kCursorCells > int64_t(cells.size())) {
        return nullptr;
    }
    return cells.data() + size_t(cursor) * kCursorCells;
}

void MessageEnvironment::Reset() {
    // Assigning a fresh record drops the image reference and both callbacks together.
    Current() = Environment{};
}

} // namespace velmor::TextScript
