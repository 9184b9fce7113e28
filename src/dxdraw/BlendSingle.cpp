// The single routines: one pixel at a time, each colour channel through the lookup
// tables of the single arithmetic.
#include "dxdraw/BlendRoutines.h"
#include "dxdraw/BlendTables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace velmor::DxDraw {

namespace {

using namespace blend;

// The per-blit constants of the single routines, built once in each SingleRun call and passed to
// every pixel.
struct Pixel {
    const BlendTables& t;
    const uint8_t* mask; // B, G, R bytes of the mask colour
    int level;

    // over(a, x, d) = M(a, x) + M(255 - a, d)
    uint8_t Over(int a, int x, int d) const {
        // The sum never exceeds 255, because a × x / 255 + (255 − a) × d / 255 is at most 255. For
        // example, a 128, x 200 and d 100 give 100 + 49 = 149, and a 255 gives x unchanged.
        return uint8_t(t.product[a][x] + t.product[255 - a][d]);
    }
    uint8_t Bright(int s) const {
        if (level <= 256) {
            return t.level[level][s];
        }
        // Above 256, the source is scaled by 256 − k and k/256 of white is added. For example,
        // level 384 gives k 128, and s 100 becomes 127 + 50 = 177. Level 512 gives 255 for every
        // s.
        int k = level - 256;
        return uint8_t(t.level[k][255] + t.level[256 - k][s]);
    }
};

// The new colour of one channel for operations whose weight does not depend on the
// channel; `e` is the weight computed once per pixel.
template <uint32_t Op, bool SA> uint8_t Channel(const Pixel& px, int s, int d, int aS, int e) {
    const BlendTables& t = px.t;
    if constexpr (Op == kCopy) {
        return SA ? px.Over(aS, s, d) : uint8_t(s);
    } else if constexpr (Op == kBrightness) {
        return SA ? px.Over(aS, px.Bright(s), d) : px.Bright(s);
    } else if constexpr (Op == kOpacity) {
        // Without source alpha, the level L weighs the source by L/256 and the destination by (256
        // − L)/256.
        return SA ? px.Over(e, s, d) : uint8_t(t.level[px.level][s] + t.level[256 - px.level][d]);
    } else if constexpr (Op == kAdd) {
        int v = SA ? t.product[aS][t.level[px.level][s]] : t.level[px.level][s];
        // The sum is clamped at 255, as the pair routines' packing clamps it.
        return uint8_t(std::min(255, d + v));
    } else if constexpr (Op == kSubtract) {
        int v = SA ? t.product[aS][t.level[px.level][s]] : t.level[px.level][s];
        return uint8_t(std::max(0, d - v));
    } else if constexpr (Op == kXor) {
        int v = SA ? t.product[aS][t.level[px.level][s]] : t.level[px.level][s];
        return uint8_t(d ^ v);
    } else { // rule wipe and onto opaque blend with the per-pixel weight
        return px.Over(e, s, d);
    }
}

// The per-pixel weight of the operations that have one.
template <uint32_t Op, bool SA> int Weight(const Pixel& px, int aS, int aD, const uint8_t* rule) {
    const BlendTables& t = px.t;
    if constexpr (Op == kOpacity) {
        return t.level[px.level][aS];
    } else if constexpr (Op == kRuleWipe) {
        // The rule byte plus a level of up to 512 reaches at most 767, the last index of
        // ruleClamp. For example, rule 100 with level 300 gives 400 − 256 = 144.
        int e = t.ruleClamp[rule[0] + px.level];
        return SA ? t.product[e][aS] : e;
    } else if constexpr (Op == kOntoOpaque) {
        // The destination's opacity aD limits the weight, and with source alpha it is first scaled
        // by the source's opacity aS.
        return SA ? t.level[px.level][t.product[aD][aS]] : t.level[px.level][aD];
    } else {
        return 0;
    }
}

template <uint32_t Op, uint32_t Var> uint8_t NewT(const BlendTables& t, int sT, int dT) {
    if constexpr (Op == kOntoOpaque || Var == kVariantKeepT) {
        return uint8_t(dT);
    } else if constexpr (Var == kVariantSourceT) {
        return uint8_t(sT);
    } else if constexpr (Var == kVariantOpacitySum) {
        return t.opacitySum[sT][dT];
    } else {
        // opacityCut is indexed with the destination T first.
        return t.opacityCut[dT][sT];
    }
}

template <uint32_t Op, uint32_t Var, bool SA>
void BlendPixel(const Pixel& px, uint8_t* d, const uint8_t* s, const uint8_t* rule) {
    // A T of 0 means opaque, so aS and aD are the opacities. dT is taken before d[3] is
    // overwritten, so NewT sees the old value.
    int sT = s[3], dT = d[3];
    int aS = 255 - sT, aD = 255 - dT;
    // The weight is computed once per pixel and shared by all three channels.
    int e = Weight<Op, SA>(px, aS, aD, rule);
    // The mask is applied to the source channels only; the destination is read as it is.
    d[0] = Channel<Op, SA>(px, s[0] & px.mask[0], d[0], aS, e);
    d[1] = Channel<Op, SA>(px, s[1] & px.mask[1], d[1], aS, e);
    d[2] = Channel<Op, SA>(px, s[2] & px.mask[2], d[2], aS, e);
    d[3] = NewT<Op, Var>(px.t, sT, dT);
}

template <uint32_t Op, uint32_t Var, bool SA>
void SingleRun(uint8_t* dst, const uint8_t* src, const uint8_t* rule, int32_t width,
               const BlendParams* params, ptrdiff_t dstPitch, ptrdiff_t srcPitch,
               ptrdiff_t rulePitch, int32_t height) {
    // With the mask all ones and the source's T copied, every byte is copied unchanged, so rows
    // are moved without per-pixel work.
    if constexpr (Op == kCopy && Var == kVariantSourceT && !SA) {
        if (params->colour == 0xFFFFFFFFu) { // a straight copy of all four bytes
            CopyRows(dst, src, width, dstPitch, srcPitch, height);
            return;
        }
    }
    uint32_t c = params->colour;
    const uint8_t mask[3] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)};
    const Pixel px{GetBlendTables(), mask, params->level};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // rule is null for operations that take no rule image, and no offset is applied to it
            // then.
            BlendPixel<Op, Var, SA>(px, dst + 4 * x, src + 4 * x, rule ? rule + 4 * x : nullptr);
        }
        dst += dstPitch;
        src += srcPitch;
        if (rule) {
            rule += rulePitch;
        }
    }
}

constexpr bool HasRoutine(uint32_t op) {
    return op <= 5 || op == 10 || op == 11;
}

// Same index layout as the pair tables: bits 0-3 hold the operation and bits 4-5 the variant.
template <bool SA, size_t... I> constexpr auto MakeTable(std::index_sequence<I...>) {
    return std::array<BlendRoutine, 64>{
        (HasRoutine(I & 15) ? &SingleRun<(I & 15), (I & 0x30), SA> : nullptr)...};
}

constexpr auto kPlain = MakeTable<false>(std::make_index_sequence<64>());
constexpr auto kSourceAlphaTable = MakeTable<true>(std::make_index_sequence<64>());

} // namespace

// Indices of 64 and above get null, as they do from PairRoutine.
BlendRoutine SingleRoutine(uint32_t index, bool sourceAlpha) {
    if (index >= 64) {
        return nullptr;
    }
    return sourceAlpha ? kSourceAlphaTable[index] : kPlain[index];
}

} // namespace velmor::DxDraw
