// The pair routines on SSE2: eight pixels a step, two in each register.
#include "dxdraw/BlendPairKernels.h"

namespace velmor::DxDraw {
namespace {

// The register type the kernels use on SSE2. Loaded from memory, one __m128i holds four packed B,
// G, R, T pixels; after Lo or Hi it holds two pixels in 16-bit lanes.
struct Vec128 {
    using R = __m128i;
    static constexpr int32_t kPixels = 4;
    static VELMOR_INLINE R Load(const uint8_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const R*>(p));
    }
    static VELMOR_INLINE void Store(uint8_t* p, R v) {
        _mm_storeu_si128(reinterpret_cast<R*>(p), v);
    }
    static VELMOR_INLINE R Zero() { return _mm_setzero_si128(); }
    static VELMOR_INLINE R Set16(int v) { return _mm_set1_epi16(short(v)); }
    static VELMOR_INLINE R Set32(uint32_t v) { return _mm_set1_epi32(int(v)); }
    static VELMOR_INLINE R Add(R a, R b) { return _mm_add_epi16(a, b); }
    static VELMOR_INLINE R Sub(R a, R b) { return _mm_sub_epi16(a, b); }
    // Only the low 16 bits of each product are kept, and Srl8 shifts logically, so any product up
    // to 65535 reads back as unsigned. For example, 255 × 256 = 65280 gives 255 after Srl8.
    static VELMOR_INLINE R Mul(R a, R b) { return _mm_mullo_epi16(a, b); }
    static VELMOR_INLINE R Srl8(R a) { return _mm_srli_epi16(a, 8); }
    static VELMOR_INLINE R Sll8(R a) { return _mm_slli_epi16(a, 8); }
    // This is a signed comparison. In the rule wipe its input is at most 255 + 512 − 256 = 511, so
    // the sign bit is never set.
    static VELMOR_INLINE R Min(R a, R b) { return _mm_min_epi16(a, b); }
    // The subtraction is unsigned and saturating: Subtract's d × 256 minus the product stops at 0
    // instead of wrapping.
    static VELMOR_INLINE R SubSat(R a, R b) { return _mm_subs_epu16(a, b); }
    static VELMOR_INLINE R SubSatU8(R a, R b) { return _mm_subs_epu8(a, b); }
    static VELMOR_INLINE R And(R a, R b) { return _mm_and_si128(a, b); }
    static VELMOR_INLINE R AndNot(R a, R b) { return _mm_andnot_si128(a, b); }
    static VELMOR_INLINE R Xor(R a, R b) { return _mm_xor_si128(a, b); }
    // The complement comes from XOR with all ones.
    static VELMOR_INLINE R Not(R a) { return _mm_xor_si128(a, _mm_set1_epi32(-1)); }
    static VELMOR_INLINE R Srl32By24(R a) { return _mm_srli_epi32(a, 24); }
    static VELMOR_INLINE R Sll32By16(R a) { return _mm_slli_epi32(a, 16); }
    static VELMOR_INLINE R Sub32(R a, R b) { return _mm_sub_epi32(a, b); }
    // An equal lane becomes −1, so CopyWeights' Sub32 of this mask adds 1. A pixel with T 0 gets
    // 255 − 0 + 1 = 256.
    static VELMOR_INLINE R CmpEq32(R a, R b) { return _mm_cmpeq_epi32(a, b); }
    static VELMOR_INLINE R Or(R a, R b) { return _mm_or_si128(a, b); }
    static VELMOR_INLINE R UnpackLo32(R a, R b) { return _mm_unpacklo_epi32(a, b); }
    static VELMOR_INLINE R UnpackHi32(R a, R b) { return _mm_unpackhi_epi32(a, b); }
    static VELMOR_INLINE R CmpEq(R a, R b) { return _mm_cmpeq_epi16(a, b); }
    // Shuffle constant 0xFF picks word 3 for all four words of each 64-bit half. After Lo or Hi,
    // each half is one pixel laid out as B, G, R, T, so the T lane fills all four lanes. Constant
    // 0x00 below picks word 0, the B lane.
    static VELMOR_INLINE R BroadcastT(R a) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xFF), 0xFF);
    }
    static VELMOR_INLINE R BroadcastB(R a) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0x00), 0x00);
    }
    // Lo zero-extends the bytes of pixels 0 and 1 into 16-bit lanes, and Hi does the same for
    // pixels 2 and 3. Pack clamps each lane to 0-255 as it packs, and this clamp is what bounds
    // Add's sums.
    static VELMOR_INLINE R Lo(R a) { return _mm_unpacklo_epi8(a, _mm_setzero_si128()); }
    static VELMOR_INLINE R Hi(R a) { return _mm_unpackhi_epi8(a, _mm_setzero_si128()); }
    static VELMOR_INLINE R Pack(R lo, R hi) { return _mm_packus_epi16(lo, hi); }
    // Each pixel's B, G and R come from colour and its T byte comes from t.
    static VELMOR_INLINE R MergeT(R colour, R t) {
        R tMask = _mm_set1_epi32(int(0xFF000000u));
        return _mm_or_si128(_mm_andnot_si128(tMask, colour), _mm_and_si128(tMask, t));
    }
    // The result is true only if all four pixels have T equal to t. movemask collects the top bit
    // of all 16 bytes, so 0xFFFF needs every 32-bit comparison to be equal. t must be 0-255 for
    // the shift to land in the T byte.
    static VELMOR_INLINE bool AllTEqual(R s, uint32_t t) {
        R tMask = _mm_set1_epi32(int(0xFF000000u));
        R eq = _mm_cmpeq_epi32(_mm_and_si128(s, tMask), _mm_set1_epi32(int(t << 24)));
        return _mm_movemask_epi8(eq) == 0xFFFF;
    }
};

// Two SSE2 registers worked side by side: eight pixels a step, so that the shortcut
// checks and the loop cost less per pixel. Each operation applies to both halves.
struct Vec128x2 {
    // a holds bytes 0-15 (pixels 0-3) and b holds bytes 16-31 (pixels 4-7).
    struct R {
        __m128i a, b;
    };
    using V = Vec128;
    // With eight pixels a step, Row's tail buffers are 32 bytes each.
    static constexpr int32_t kPixels = 2 * V::kPixels;
    static VELMOR_INLINE R Load(const uint8_t* p) { return {V::Load(p), V::Load(p + 16)}; }
    static VELMOR_INLINE void Store(uint8_t* p, R v) {
        V::Store(p, v.a);
        V::Store(p + 16, v.b);
    }
    static VELMOR_INLINE R Zero() { return {V::Zero(), V::Zero()}; }
    static VELMOR_INLINE R Set16(int v) { return {V::Set16(v), V::Set16(v)}; }
    static VELMOR_INLINE R Set32(uint32_t v) { return {V::Set32(v), V::Set32(v)}; }
// The macros below generate forwarders that apply the Vec128 operation of the same name to both
// halves.
#define VELMOR_BOTH1(name)                                                                         \
    static VELMOR_INLINE R name(R x) {                                                             \
        return {V::name(x.a), V::name(x.b)};                                                       \
    }
#define VELMOR_BOTH2(name)                                                                         \
    static VELMOR_INLINE R name(R x, R y) {                                                        \
        return {V::name(x.a, y.a), V::name(x.b, y.b)};                                             \
    }
    VELMOR_BOTH2(Add)
    VELMOR_BOTH2(Sub)
    VELMOR_BOTH2(Mul)
    VELMOR_BOTH1(Srl8)
    VELMOR_BOTH1(Sll8)
    VELMOR_BOTH2(Min)
    VELMOR_BOTH2(SubSat)
    VELMOR_BOTH2(SubSatU8)
    VELMOR_BOTH2(And)
    VELMOR_BOTH2(AndNot)
    VELMOR_BOTH2(Xor)
    VELMOR_BOTH1(Not)
    VELMOR_BOTH1(Srl32By24)
    VELMOR_BOTH1(Sll32By16)
    VELMOR_BOTH2(Sub32)
    VELMOR_BOTH2(CmpEq32)
    VELMOR_BOTH2(Or)
    VELMOR_BOTH2(UnpackLo32)
    VELMOR_BOTH2(UnpackHi32)
    VELMOR_BOTH2(CmpEq)
    VELMOR_BOTH1(BroadcastT)
    VELMOR_BOTH1(BroadcastB)
    VELMOR_BOTH1(Lo)
    VELMOR_BOTH1(Hi)
    VELMOR_BOTH2(Pack)
    VELMOR_BOTH2(MergeT)
#undef VELMOR_BOTH1
#undef VELMOR_BOTH2
    static VELMOR_INLINE bool AllTEqual(R s, uint32_t t) {
        // The shortcut is taken only when all eight pixels match. If the first half fails, the
        // second half is not checked.
        return V::AllTEqual(s.a, t) && V::AllTEqual(s.b, t);
    }
};

// The tables are built at compile time. The low four bits of an index select the operation and
// bits 4-5 select the variant, so 0x12 is opacity with the opacity-sum variant. Operations with no
// routine get null.
constexpr auto kPairPlain = MakePairTable<Vec128x2, false>(std::make_index_sequence<64>());
constexpr auto kPairAlpha = MakePairTable<Vec128x2, true>(std::make_index_sequence<64>());

} // namespace

// The pointer addresses 64 entries. PairRoutine checks that the index is below 64 before reading.
const BlendRoutine* PairTableSse2(bool sourceAlpha) {
    return sourceAlpha ? kPairAlpha.data() : kPairPlain.data();
}

} // namespace velmor::DxDraw
