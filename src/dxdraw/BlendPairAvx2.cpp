// The pair routines on AVX2: eight pixels a step, four in each register. The file is
// built for the baseline processor; only the functions below carry the AVX2 target, and
// they run only after the start-up check found AVX2.
#include "dxdraw/BlendRoutines.h"

#include <array>
#include <cstring>
#include <immintrin.h>
#include <utility>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "dxdraw/BlendPairKernels.h"

namespace velmor::DxDraw {
namespace {

// Supplies the operations that MakePairTable builds its routines from. Each 32-bit lane holds one
// 4-byte pixel, and the 16-bit operations work on bytes widened by Lo and Hi.
struct Vec256 {
    using R = __m256i;
    // Eight 4-byte pixels fill one 32-byte register.
    static constexpr int32_t kPixels = 8;
    // Unaligned load and store, so rows may start at any address.
    static VELMOR_INLINE R Load(const uint8_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const R*>(p));
    }
    static VELMOR_INLINE void Store(uint8_t* p, R v) {
        _mm256_storeu_si256(reinterpret_cast<R*>(p), v);
    }
    static VELMOR_INLINE R Zero() { return _mm256_setzero_si256(); }
    static VELMOR_INLINE R Set16(int v) { return _mm256_set1_epi16(short(v)); }
    static VELMOR_INLINE R Set32(uint32_t v) { return _mm256_set1_epi32(int(v)); }
    static VELMOR_INLINE R Add(R a, R b) { return _mm256_add_epi16(a, b); }
    static VELMOR_INLINE R Sub(R a, R b) { return _mm256_sub_epi16(a, b); }
    static VELMOR_INLINE R Mul(R a, R b) { return _mm256_mullo_epi16(a, b); }
    // Shifts each 16-bit lane right by 8, e.g. 0x1234 becomes 0x0012. Applied to the product of
    // two byte values, this divides by 256.
    static VELMOR_INLINE R Srl8(R a) { return _mm256_srli_epi16(a, 8); }
    static VELMOR_INLINE R Sll8(R a) { return _mm256_slli_epi16(a, 8); }
    static VELMOR_INLINE R Min(R a, R b) { return _mm256_min_epi16(a, b); }
    // Unsigned saturating subtraction that clamps at 0, e.g. 5 minus 9 gives 0. SubSatU8 does the
    // same per byte.
    static VELMOR_INLINE R SubSat(R a, R b) { return _mm256_subs_epu16(a, b); }
    static VELMOR_INLINE R SubSatU8(R a, R b) { return _mm256_subs_epu8(a, b); }
    static VELMOR_INLINE R And(R a, R b) { return _mm256_and_si256(a, b); }
    static VELMOR_INLINE R AndNot(R a, R b) { return _mm256_andnot_si256(a, b); }
    static VELMOR_INLINE R Xor(R a, R b) { return _mm256_xor_si256(a, b); }
    static VELMOR_INLINE R Not(R a) { return _mm256_xor_si256(a, _mm256_set1_epi32(-1)); }
    // Moves each pixel's top byte into its lowest byte and zeroes the rest: 0xAB123456 becomes
    // 0xAB.
    static VELMOR_INLINE R Srl32By24(R a) { return _mm256_srli_epi32(a, 24); }
    static VELMOR_INLINE R Sll32By16(R a) { return _mm256_slli_epi32(a, 16); }
    static VELMOR_INLINE R Sub32(R a, R b) { return _mm256_sub_epi32(a, b); }
    static VELMOR_INLINE R CmpEq32(R a, R b) { return _mm256_cmpeq_epi32(a, b); }
    static VELMOR_INLINE R Or(R a, R b) { return _mm256_or_si256(a, b); }
    static VELMOR_INLINE R UnpackLo32(R a, R b) { return _mm256_unpacklo_epi32(a, b); }
    static VELMOR_INLINE R UnpackHi32(R a, R b) { return _mm256_unpackhi_epi32(a, b); }
    static VELMOR_INLINE R CmpEq(R a, R b) { return _mm256_cmpeq_epi16(a, b); }
    // After widening, each 64-bit group holds one pixel's four channels as 16-bit values. Selector
    // 0xFF copies the fourth channel to all four, and 0x00 in BroadcastB copies the first.
    static VELMOR_INLINE R BroadcastT(R a) {
        return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0xFF), 0xFF);
    }
    static VELMOR_INLINE R BroadcastB(R a) {
        return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0x00), 0x00);
    }
    // Unpacking and packing work within each 128-bit half; they undo each other, so
    // pixels come back in their places.
    static VELMOR_INLINE R Lo(R a) { return _mm256_unpacklo_epi8(a, _mm256_setzero_si256()); }
    static VELMOR_INLINE R Hi(R a) { return _mm256_unpackhi_epi8(a, _mm256_setzero_si256()); }
    static VELMOR_INLINE R Pack(R lo, R hi) { return _mm256_packus_epi16(lo, hi); }
    // Keeps the low three bytes of colour and takes the top byte from t.
    static VELMOR_INLINE R MergeT(R colour, R t) {
        R tMask = _mm256_set1_epi32(int(0xFF000000u));
        return _mm256_or_si256(_mm256_andnot_si256(tMask, colour), _mm256_and_si256(tMask, t));
    }
    // True only when all eight pixels' top bytes equal t's low byte. A movemask of -1 means all 32
    // byte comparisons matched.
    static VELMOR_INLINE bool AllTEqual(R s, uint32_t t) {
        R tMask = _mm256_set1_epi32(int(0xFF000000u));
        R eq = _mm256_cmpeq_epi32(_mm256_and_si256(s, tMask), _mm256_set1_epi32(int(t << 24)));
        return _mm256_movemask_epi8(eq) == -1;
    }
};

// Tables of 64 routines, one for each index from 0 to 63, built at compile time: one set without
// the alpha variant and one with it.
constexpr auto kPairPlain = MakePairTable<Vec256, false>(std::make_index_sequence<64>());
constexpr auto kPairAlpha = MakePairTable<Vec256, true>(std::make_index_sequence<64>());

} // namespace
} // namespace velmor::DxDraw

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace velmor::DxDraw {

// Returns the first of the 64 entries. The tables have static storage, so the pointer remains
// valid for the whole run.
const BlendRoutine* PairTableAvx2(bool sourceAlpha) {
    return sourceAlpha ? kPairAlpha.data() : kPairPlain.data();
}

} // namespace velmor::DxDraw
