/*
 * Fills the lookup tables of the single arithmetic with plain integer division and keeps them in
 * one function-local static. GetBlendTables builds them on its first call and returns the same
 * object afterwards.
 */
#include "dxdraw/BlendTables.h"

#include <algorithm>
#include <memory>

namespace velmor::DxDraw {

namespace {

std::unique_ptr<BlendTables> BuildTables() {
    auto t = std::make_unique<BlendTables>();
    for (int a = 0; a < 256; ++a) {
        for (int v = 0; v < 256; ++v) {
            t->product[a][v] = uint8_t(a * v / 255);
            t->opacitySum[a][v] = uint8_t(std::max(0, a + v - 255));
            t->opacityCut[a][v] = uint8_t(255 - std::max(0, v - a));
        }
    }
    for (int l = 0; l <= 256; ++l) {
        for (int v = 0; v < 256; ++v) {
            t->level[l][v] = uint8_t(l * v / 256);
        }
    }
    for (int i = 0; i < 768; ++i) {
        // The shift by 256 lets a rule byte plus a level of up to 512 index directly.
        t->ruleClamp[i] = uint8_t(std::clamp(i - 256, 0, 255));
    }
    return t;
}

} // namespace

const BlendTables& GetBlendTables() {
    static const std::unique_ptr<BlendTables> tables = BuildTables();
    return *tables;
}

} // namespace velmor::DxDraw
