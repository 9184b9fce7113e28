// The blend routines behind Blt: one single-pixel routine and one pair routine for each
// operation, variant and sub-mode. Single routines work a pixel at a time through the
// lookup tables; pair routines work on pairs of pixels in vector registers with the
// pair arithmetic, which differs from the single arithmetic by at most one.
#pragma once

#include "dxdraw/BlendParams.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velmor::DxDraw {

// (destination, source, rule, width in pixels, params, destination pitch, source pitch,
// rule pitch, height). Rows are walked by adding the pitches. `params` carries the level
// already clamped to its range and the mask colour already prepared (all ones when no
// mask is asked for, top byte always 0xFF).
using BlendRoutine = void (*)(uint8_t* dst, const uint8_t* src, const uint8_t* rule, int32_t width,
                              const BlendParams* params, ptrdiff_t dstPitch, ptrdiff_t srcPitch,
                              ptrdiff_t rulePitch, int32_t height);

// The vector instruction set the pair routines run on; None switches pair arithmetic off.
enum class PairEngine { None, Sse2, Avx2 };

// The single routine of an index (flags & 0xFF) and sub-mode, or null when none exists.
BlendRoutine SingleRoutine(uint32_t index, bool sourceAlpha);
// The pair routine of the active engine, or null when pair arithmetic is off or the
// index has none.
BlendRoutine PairRoutine(uint32_t index, bool sourceAlpha);

// The best engine this processor has; chosen at start-up.
PairEngine DetectPairEngine();
PairEngine GetPairEngine();
// Switches engines ("-M" switches pair arithmetic off). False, with nothing changed, when
// the processor lacks the engine.
bool SetPairEngine(PairEngine engine);

// A straight copy of rows of four-byte pixels: one move when the rows of both sides lie
// back to back in the same direction, as they do when whole surfaces are copied.
inline void CopyRows(uint8_t* dst, const uint8_t* src, int32_t width, ptrdiff_t dstPitch,
                     ptrdiff_t srcPitch, int32_t height) {
    ptrdiff_t row = ptrdiff_t(width) * 4;
    if (dstPitch == srcPitch && (dstPitch == row || dstPitch == -row)) {
        ptrdiff_t first = dstPitch < 0 ? dstPitch * (height - 1) : 0;
        std::memmove(dst + first, src + first, size_t(row) * size_t(height));
        return;
    }
    for (int32_t y = 0; y < height; ++y, dst += dstPitch, src += srcPitch) {
        std::memmove(dst, src, size_t(row));
    }
}

// The pair routine tables of each engine, 64 entries per sub-mode.
const BlendRoutine* PairTableSse2(bool sourceAlpha);
const BlendRoutine* PairTableAvx2(bool sourceAlpha);

} // namespace velmor::DxDraw
