// The script's random numbers: one shared linear congruential generator behind its own
// lock. It starts from 1 with every start of the process and is never reseeded, so the
// choices of `.RJP` repeat from one start of the game to the next.
#pragma once

#include <cstdint>

namespace velmor::TextScript {

// The next number, 0 to 0x7FFF. The first after start-up is 41.
int32_t ScriptRandom();

// The generator's state, for the debug window and tests.
uint32_t ScriptRandomState();
void SetScriptRandomState(uint32_t state);

} // namespace velmor::TextScript
