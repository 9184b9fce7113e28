// Melodies made from a seed: four-bar phrases whose rhythm comes back in the next phrase,
// chord tones on the strong beats, steps between them, and a long note on the root to close
// each phrase.
#pragma once

#include "SoundScore.h"

namespace velmor::mksample {

struct MelodyStyle {
    std::vector<int> scale{0, 2, 4, 5, 7, 9, 11}; // pitch classes above the key
    int lowest = 67;                              // MIDI range of the tune
    int highest = 86;
    double restChance = 0.0; // share of weak-beat notes left out, for sparse tunes
    double velocity = 0.7;
};

// One melody over the score's bars, one chord a bar (chords are reused when there are fewer).
std::vector<MelodyNote> MakeMelody(const SoundScore& score, const std::vector<Chord>& chords,
                                   const MelodyStyle& style, SoundRandom& random);

} // namespace velmor::mksample
