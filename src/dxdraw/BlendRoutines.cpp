/*
 * Chooses the vector engine for the pair routines and hands out their table entries. The active
 * engine lives in one function-local static. DetectPairEngine sets it on first use, GetPairEngine
 * and PairRoutine read it, and SetPairEngine replaces it only after Supports confirms that the
 * processor has the engine.
 */
#include "dxdraw/BlendRoutines.h"

namespace velmor::DxDraw {

namespace {

bool Supports(PairEngine engine) {
    switch (engine) {
    case PairEngine::None:
        return true;
    case PairEngine::Sse2:
        return __builtin_cpu_supports("sse2");
    case PairEngine::Avx2:
        return __builtin_cpu_supports("avx2");
    }
    return false;
}

PairEngine& ActiveEngine() {
    static PairEngine engine = DetectPairEngine();
    return engine;
}

} // namespace

PairEngine DetectPairEngine() {
    // This runs before the feature queries below, so the answers are valid even when detection
    // happens during static initialisation.
    __builtin_cpu_init();
    if (Supports(PairEngine::Avx2)) {
        return PairEngine::Avx2;
    }
    return Supports(PairEngine::Sse2) ? PairEngine::Sse2 : PairEngine::None;
}

PairEngine GetPairEngine() {
    return ActiveEngine();
}

bool SetPairEngine(PairEngine engine) {
    if (!Supports(engine)) {
        return false;
    }
    ActiveEngine() = engine;
    return true;
}

BlendRoutine PairRoutine(uint32_t index, bool sourceAlpha) {
    if (index >= 64) {
        return nullptr;
    }
    switch (ActiveEngine()) {
    case PairEngine::Sse2:
        return PairTableSse2(sourceAlpha)[index];
    case PairEngine::Avx2:
        return PairTableAvx2(sourceAlpha)[index];
    case PairEngine::None:
        break;
    }
    return nullptr;
}

} // namespace velmor::DxDraw
