// The parameter record of every blit: which blend operation runs, how the destination's
// transparency byte is updated, whether the source's own transparency and a colour mask
// are used, and the level (opacity, brightness or strength) the operation applies.
#pragma once

#include <cstdint>

namespace velmor::DxDraw {

class DxSurface32;

namespace blend {
constexpr uint32_t kOperationMask = 0x0F; // 0 copy, 1 brightness, 2 opacity, 3 add,
                                          // 4 subtract, 5 rule wipe, 10 xor, 11 onto opaque
constexpr uint32_t kVariantMask = 0x30;   // how the destination's T is updated
constexpr uint32_t kVariantSourceT = 0x00;
constexpr uint32_t kVariantOpacitySum = 0x10;
constexpr uint32_t kVariantOpacityCut = 0x20;
constexpr uint32_t kVariantKeepT = 0x30;
constexpr uint32_t kIndexMask = 0xFF;        // operation and variant: the routine index
constexpr uint32_t kSourceAlpha = 0x10000;   // use the source's transparency
constexpr uint32_t kPolygon = 0x20000;       // reserved for the polygon fills
constexpr uint32_t kColourMask = 0x40000;    // AND the source with the mask colour
constexpr uint32_t kNoShortcut = 0x10000000; // no level shortcut for opacity

constexpr uint32_t kCopy = 0, kBrightness = 1, kOpacity = 2, kAdd = 3, kSubtract = 4, kRuleWipe = 5,
                   kXor = 10, kOntoOpaque = 11;
} // namespace blend

struct BlendParams {
    uint32_t flags = 0;
    int16_t level = 0; // signed; range per operation (0-256, or 0-512 for 1 and 5)
    uint8_t reserved1[10] = {};
    uint32_t colour = 0;         // mask colour 0x00RRGGBB, used with blend::kColourMask
    DxSurface32* rule = nullptr; // the rule image of the rule wipe
    uint8_t reserved2[8] = {};
};

} // namespace velmor::DxDraw
