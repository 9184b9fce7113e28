// The lookup tables of the single arithmetic. The pair arithmetic computes its weights
// in registers instead (W(i) = i + 1 for i > 0, else 0), which gives the same values.
#pragma once

#include <cstdint>

namespace velmor::DxDraw {

struct BlendTables {
    // product[a][v] = a × v / 255 (truncated), a and v 0-255.
    uint8_t product[256][256];
    // level[L][v] = L × v / 256 (truncated), L 0-256; row 256 is the identity.
    uint8_t level[257][256];
    // ruleClamp[i] = min(255, max(0, i - 256)), i 0-767.
    uint8_t ruleClamp[768];
    // opacitySum[x][y] = max(0, x + y - 255): the T of two summed opacities.
    uint8_t opacitySum[256][256];
    // opacityCut[dT][sT] = 255 - max(0, sT - dT).
    uint8_t opacityCut[256][256];
};

// The tables, built once on first use.
const BlendTables& GetBlendTables();

} // namespace velmor::DxDraw
