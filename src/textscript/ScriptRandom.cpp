/*
 * Keeps one process-wide linear congruential generator, made on first use; all three functions
 * reach its state only while holding its mutex, so a step, a read and a set do not interleave.
 */
#include "textscript/ScriptRandom.h"

#include <mutex>

namespace velmor::TextScript {

namespace {

struct Generator {
    std::mutex lock;
    uint32_t state = 1;
};

Generator& TheGenerator() {
    static Generator generator; // made, with its lock, on first use
    return generator;
}

} // namespace

int32_t ScriptRandom() {
    Generator& g = TheGenerator();
    std::lock_guard<std::mutex> hold(g.lock);
    // Wraps modulo 2^32. From state 1 this gives 2745024, and bits 16 to 30 of that give 41.
    g.state = g.state * 214013u + 2531011u;
    return static_cast<int32_t>((g.state >> 16) & 0x7FFF);
}

uint32_t ScriptRandomState() {
    Generator& g = TheGenerator();
    std::lock_guard<std::mutex> hold(g.lock);
    return g.state;
}

void SetScriptRandomState(uint32_t state) {
    Generator& g = TheGenerator();
    std::lock_guard<std::mutex> hold(g.lock);
    g.state = state;
}

} // namespace velmor::TextScript
