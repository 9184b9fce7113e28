// The pair routines written once over a register type: Vec128 (SSE2, four pixels a
// step) and Vec256 (AVX2, eight pixels a step). Colours are worked in 16-bit lanes, a
// pixel's B, G, R, T in four lanes, and every product stays below 65536, so the pair
// arithmetic is exact in those lanes. The T byte is computed on the packed pixels.
//
// Everything here has internal linkage: each engine's file includes this header under
// its own target options, and the two copies must never be merged by the linker.
#pragma once

#include "dxdraw/BlendRoutines.h"

#include <array>
#include <cstring>
#include <immintrin.h>
#include <utility>

namespace velmor::DxDraw {
namespace {

using namespace blend;

#define VELMOR_INLINE inline __attribute__((always_inline))

// The values a routine needs in every step, broadcast to all lanes.
template <typename V> struct Consts {
    typename V::R mask;      // the colour mask with T kept (packed pixels)
    typename V::R level;     // L in 16-bit lanes
    typename V::R levelRest; // 256 - L
    typename V::R brightMul; // brightness: s × brightMul + 255 × brightAdd
    typename V::R brightAdd;
    typename V::R opaqueWeight; // W(P(L, 255)): the opacity fade's weight of an opaque pixel
};

template <typename V> VELMOR_INLINE typename V::R W(typename V::R t) {
    // W(i) = i + 1 for i 1-255, 0 for i 0.
    return V::AndNot(V::CmpEq(t, V::Zero()), V::Add(t, V::Set16(1)));
}

// mix(w, x, d) = (x × w + d × (256 − w)) / 256
template <typename V>
VELMOR_INLINE typename V::R Mix(typename V::R w, typename V::R x, typename V::R d) {
    typename V::R rest = V::Sub(V::Set16(256), w);
    return V::Srl8(V::Add(V::Mul(x, w), V::Mul(d, rest)));
}

// P(L, v) = L × v / 256
template <typename V> VELMOR_INLINE typename V::R LevelOf(typename V::R l, typename V::R v) {
    return V::Srl8(V::Mul(l, v));
}

// 256 − W(sT) of each packed pixel, worked out once in 32-bit lanes (255 − sT, or 256
// where sT is 0) and spread over the four 16-bit lanes of that pixel in the low and the
// high half, in the order Lo and Hi unpack the pixels.
template <typename V>
VELMOR_INLINE void CopyWeights(typename V::R s, typename V::R& lo, typename V::R& hi) {
    typename V::R t = V::Srl32By24(s);
    typename V::R w = V::Sub32(V::Sub32(V::Set32(255), t), V::CmpEq32(t, V::Zero()));
    w = V::Or(w, V::Sll32By16(w));
    lo = V::UnpackLo32(w, w);
    hi = V::UnpackHi32(w, w);
}

// One register of pixels in 16-bit lanes: the new colours (T lanes unused).
template <typename V, uint32_t Op, bool SA>
VELMOR_INLINE typename V::R Colour(const Consts<V>& k, typename V::R s, typename V::R d,
                                   typename V::R r) {
    using R = typename V::R;
    R st = V::BroadcastT(s);
    R aS = V::Sub(V::Set16(255), st);
    if constexpr (Op == kCopy) {
        return SA ? Mix<V>(V::Sub(V::Set16(256), W<V>(st)), s, d) : s;
    } else if constexpr (Op == kBrightness) {
        R x = V::Srl8(V::Add(V::Mul(s, k.brightMul), V::Mul(V::Set16(255), k.brightAdd)));
        return SA ? Mix<V>(V::Sub(V::Set16(256), W<V>(st)), x, d) : x;
    } else if constexpr (Op == kOpacity) {
        return SA ? Mix<V>(W<V>(LevelOf<V>(k.level, aS)), s, d) : Mix<V>(k.level, s, d);
    } else if constexpr (Op == kAdd || Op == kXor) {
        R v = SA ? V::Srl8(V::Mul(s, W<V>(LevelOf<V>(k.level, aS)))) : LevelOf<V>(k.level, s);
        return Op == kAdd ? V::Add(d, v) : V::Xor(d, v); // packing saturates the sum at 255
    } else if constexpr (Op == kSubtract) {
        R w = SA ? W<V>(LevelOf<V>(k.level, aS)) : k.level;
        return V::Srl8(V::SubSat(V::Sll8(d), V::Mul(s, w)));
    } else if constexpr (Op == kRuleWipe) {
        R e = V::Min(V::SubSat(V::Add(V::BroadcastB(r), k.level), V::Set16(256)), V::Set16(255));
        if constexpr (SA) {
            e = V::Srl8(V::Mul(e, W<V>(aS)));
        }
        return Mix<V>(W<V>(e), s, d);
    } else { // onto opaque
        R dt = V::BroadcastT(d);
        R e;
        if constexpr (SA) {
            e = V::Srl8(V::Mul(LevelOf<V>(k.level, aS), V::Sub(V::Set16(256), W<V>(dt))));
        } else {
            e = LevelOf<V>(k.level, V::Sub(V::Set16(255), dt));
        }
        return Mix<V>(W<V>(e), s, d);
    }
}

// The destination's new T bytes, in the T byte of each packed pixel.
template <typename V, uint32_t Op, uint32_t Var>
VELMOR_INLINE typename V::R NewT(typename V::R s, typename V::R d) {
    if constexpr (Op == kOntoOpaque || Var == kVariantKeepT) {
        return d;
    } else if constexpr (Var == kVariantSourceT) {
        return s;
    } else if constexpr (Var == kVariantOpacitySum) {
        return V::SubSatU8(s, V::Not(d)); // max(0, sT + dT − 255)
    } else {
        return V::Not(V::SubSatU8(s, d)); // 255 − max(0, sT − dT)
    }
}

// One step of V::kPixels pixels. The destination is read only where the result needs it:
// an opaque source copied with the source's T does not.
template <typename V, uint32_t Op, uint32_t Var, bool SA>
VELMOR_INLINE typename V::R Step(const Consts<V>& k, typename V::R s, const uint8_t* dst,
                                 typename V::R r) {
    using R = typename V::R;
    s = V::And(s, k.mask);
    if constexpr (Op == kCopy && SA) {
        // Wholly opaque sources give the source colour, wholly transparent ones leave the
        // destination's: the pair formula weighs the source by 256 or by 0.
        if (V::AllTEqual(s, 0)) {
            if constexpr (Var == kVariantSourceT) {
                return s;
            }
            return V::MergeT(s, NewT<V, Op, Var>(s, V::Load(dst)));
        }
        R d = V::Load(dst);
        if (V::AllTEqual(s, 255)) {
            return V::MergeT(d, NewT<V, Op, Var>(s, d));
        }
        R wLo, wHi;
        CopyWeights<V>(s, wLo, wHi);
        R lo = Mix<V>(wLo, V::Lo(s), V::Lo(d));
        R hi = Mix<V>(wHi, V::Hi(s), V::Hi(d));
        return V::MergeT(V::Pack(lo, hi), NewT<V, Op, Var>(s, d));
    }
    R d = V::Load(dst);
    if constexpr (SA) {
        // A wholly transparent source leaves every operation's colour as it was: each
        // pair formula then weighs the source by 0.
        if (V::AllTEqual(s, 255)) {
            return V::MergeT(d, NewT<V, Op, Var>(s, d));
        }
        // The opacity fade of a wholly opaque source weighs every pixel by W(P(L, 255)).
        if constexpr (Op == kOpacity) {
            if (V::AllTEqual(s, 0)) {
                R lo = Mix<V>(k.opaqueWeight, V::Lo(s), V::Lo(d));
                R hi = Mix<V>(k.opaqueWeight, V::Hi(s), V::Hi(d));
                return V::MergeT(V::Pack(lo, hi), NewT<V, Op, Var>(s, d));
            }
        }
    }
    R lo = Colour<V, Op, SA>(k, V::Lo(s), V::Lo(d), V::Lo(r));
    R hi = Colour<V, Op, SA>(k, V::Hi(s), V::Hi(d), V::Hi(r));
    return V::MergeT(V::Pack(lo, hi), NewT<V, Op, Var>(s, d));
}

template <typename V> Consts<V> MakeConsts(const BlendParams* p) {
    int level = p->level;
    int mul = level <= 256 ? level : 512 - level; // brightness above 256 mixes in white
    int add = level <= 256 ? 0 : level - 256;
    int opaque = level * 255 / 256;
    return Consts<V>{V::Set32(p->colour), V::Set16(level), V::Set16(256 - level),
                     V::Set16(mul),       V::Set16(add),   V::Set16(opaque ? opaque + 1 : 0)};
}

template <typename V, uint32_t Op, uint32_t Var, bool SA>
VELMOR_INLINE void Row(const Consts<V>& k, uint8_t* dst, const uint8_t* src, const uint8_t* rule,
                       int32_t width) {
    constexpr int32_t n = V::kPixels;
    int32_t x = 0;
    for (; x + n <= width; x += n) {
        typename V::R r = Op == kRuleWipe ? V::Load(rule + 4 * x) : V::Zero();
        V::Store(dst + 4 * x, Step<V, Op, Var, SA>(k, V::Load(src + 4 * x), dst + 4 * x, r));
    }
    if (x < width) {
        // The last pixels of the row go through a small buffer so that no load or store
        // passes the row's end.
        size_t bytes = size_t(width - x) * 4;
        alignas(32) uint8_t s[n * 4] = {}, d[n * 4] = {}, r[n * 4] = {};
        std::memcpy(s, src + 4 * x, bytes);
        std::memcpy(d, dst + 4 * x, bytes);
        if (Op == kRuleWipe) {
            std::memcpy(r, rule + 4 * x, bytes);
        }
        V::Store(d, Step<V, Op, Var, SA>(k, V::Load(s), d, V::Load(r)));
        std::memcpy(dst + 4 * x, d, bytes);
    }
}

template <typename V, uint32_t Op, uint32_t Var, bool SA>
void PairRun(uint8_t* dst, const uint8_t* src, const uint8_t* rule, int32_t width,
             const BlendParams* params, ptrdiff_t dstPitch, ptrdiff_t srcPitch, ptrdiff_t rulePitch,
             int32_t height) {
    if constexpr (Op == kCopy && Var == kVariantSourceT && !SA) {
        if (params->colour == 0xFFFFFFFFu) { // a straight copy of all four bytes
            CopyRows(dst, src, width, dstPitch, srcPitch, height);
            return;
        }
    }
    const Consts<V> k = MakeConsts<V>(params);
    for (int32_t y = 0; y < height; ++y) {
        Row<V, Op, Var, SA>(k, dst, src, rule, width);
        dst += dstPitch;
        src += srcPitch;
        if (Op == kRuleWipe) {
            rule += rulePitch;
        }
    }
}

constexpr bool HasPairRoutine(uint32_t op) {
    return op <= 5 || op == 10 || op == 11;
}

template <typename V, bool SA, size_t... I>
constexpr std::array<BlendRoutine, 64> MakePairTable(std::index_sequence<I...>) {
    return {(HasPairRoutine(I & 15) ? &PairRun<V, (I & 15), (I & 0x30), SA> : nullptr)...};
}

} // namespace
} // namespace velmor::DxDraw
