/*
 * Builds a melody bar by bar from a seeded random source. MakeMelody groups bars into four-bar
 * phrases taken in pairs. The first phrase of a pair draws a rhythm for each bar and picks each
 * pitch with MelodyMaker::Choose. The second phrase reuses those rhythms and replays the stored
 * pitches through Echo. MelodyMaker carries the last sounded pitch from note to note, so the order
 * of calls on the shared SoundRandom fixes the whole tune for a seed.
 */
#include "SoundMelody.h"

#include <algorithm>
#include <cstdlib>

namespace velmor::mksample {

namespace {

using Rhythm = std::vector<int>; // lengths in eighth notes, filling one bar

// Each table's rhythms sum to the bar's eighths: 6 for three beats, 8 for four. Any count other
// than 6 gets the four-beat tables. Every ending rhythm closes on a note of at least two eighths.
const std::vector<Rhythm>& Rhythms(int eighthsPerBar, bool ending) {
    static const std::vector<Rhythm> kFour = {{2, 2, 2, 2},    {3, 1, 2, 2},    {2, 1, 1, 2, 2},
                                              {1, 1, 2, 2, 2}, {2, 2, 1, 1, 2}, {4, 2, 2},
                                              {2, 2, 4},       {3, 1, 4}};
    static const std::vector<Rhythm> kFourEnd = {{2, 2, 4}, {4, 4}, {3, 1, 4}, {2, 6}};
    static const std::vector<Rhythm> kThree = {
        {2, 2, 2}, {3, 1, 2}, {2, 1, 1, 2}, {4, 2}, {1, 1, 2, 2}};
    static const std::vector<Rhythm> kThreeEnd = {{2, 4}, {6}, {4, 2}};
    if (eighthsPerBar == 6)
        return ending ? kThreeEnd : kThree;
    return ending ? kFourEnd : kFour;
}

// Maps any integer, negative ones included, into 0…11: -1 gives ((-1 % 12) + 12) % 12 = 11.
int PitchClass(int semitones) {
    return ((semitones % 12) + 12) % 12;
}

// Compares pitch classes measured from the chord's root in the key, so a tone above the octave
// still counts: a tone of 14 matches pitch class 2.
bool IsChordTone(int pitch, const Chord& chord, int key) {
    const int pc = PitchClass(pitch - key - chord.root);
    return std::any_of(chord.tones.begin(), chord.tones.end(),
                       [&](int tone) { return PitchClass(tone) == pc; });
}

// Nearest pitch in range to `target` that passes `accept`; `target` itself if none does.
template <typename Accept> int Nearest(const MelodyStyle& style, int target, Accept&& accept) {
    // Searches outwards up to two octaves and tries the lower pitch first at each distance. The
    // fallback target may lie outside the range.
    for (int distance = 0; distance <= 24; ++distance) {
        for (int pitch : {target - distance, target + distance})
            if (pitch >= style.lowest && pitch <= style.highest && accept(pitch))
                return pitch;
    }
    return target;
}

// The fields refer to the caller's objects, which must outlive the maker. `current` is the last
// pitch that actually sounded, because rests do not update it.
struct MelodyMaker {
    const SoundScore& score;
    const std::vector<Chord>& chords;
    const MelodyStyle& style;
    SoundRandom& random;
    int current = 0;

    bool InScale(int pitch) const {
        const int pc = PitchClass(pitch - score.Key());
        return std::find(style.scale.begin(), style.scale.end(), pc) != style.scale.end();
    }
    // A move along the scale by `steps` scale degrees.
    int Step(int from, int steps) const {
        // Walks one semitone at a time and counts only pitches in the scale, then clamps, so a
        // step past the range ends on its edge. With key 67 and the major scale, two steps up from
        // 71 count 72, skip 73 and end on 74.
        int pitch = from;
        for (int moved = 0; moved != steps;) {
            pitch += steps > 0 ? 1 : -1;
            if (InScale(pitch))
                moved += steps > 0 ? 1 : -1;
        }
        return std::clamp(pitch, style.lowest, style.highest);
    }
    int Centre() const { return (style.lowest + style.highest) / 2; }
    // The direction that leads back towards the middle of the range, or a random one.
    int Direction() {
        // Pulls back once the last pitch is more than five semitones from the centre. With the
        // default range 67…86 the centre is 76, so after 82 the direction is down.
        if (current > Centre() + 5)
            return -1;
        if (current < Centre() - 5)
            return 1;
        return random.Uniform() < 0.5 ? -1 : 1;
    }

    // The answering phrase repeats the first one's notes, moving a strong-beat note to the
    // nearest tone of its own chord when the chords differ.
    int Echo(const Chord& chord, bool strong, int pitch) const {
        // Weak-beat notes, and strong notes that already fit the new chord, are replayed
        // unchanged.
        if (!strong || IsChordTone(pitch, chord, score.Key()))
            return pitch;
        return Nearest(style, pitch, [&](int p) { return IsChordTone(p, chord, score.Key()); });
    }

    int Choose(const Chord& chord, bool strong, bool closing, int hint) {
        // The closing note goes to the root of the bar's chord nearest the hint.
        if (closing)
            return Nearest(style, hint,
                           [&](int p) { return PitchClass(p - score.Key() - chord.root) == 0; });
        if (strong) {
            // Moves by a Below(4) draw in the chosen direction, then snaps to the nearest chord
            // tone.
            const int target = hint + Direction() * random.Below(4);
            return Nearest(style, target,
                           [&](int p) { return IsChordTone(p, chord, score.Key()); });
        }
        // When Uniform() is below 0.15 the note takes the scale pitch nearest the hint, which
        // repeats the hint if it is in the scale. Otherwise the note steps one scale degree, or
        // two when the next draw is below 0.2.
        if (random.Uniform() < 0.15)
            return Nearest(style, hint, [&](int p) { return InScale(p); });
        return Step(hint, Direction() * (random.Uniform() < 0.2 ? 2 : 1));
    }
};

} // namespace

std::vector<MelodyNote> MakeMelody(const SoundScore& score, const std::vector<Chord>& chords,
                                   const MelodyStyle& style, SoundRandom& random) {
    MelodyMaker maker{score, chords, style, random};
    // Starting at the centre means the first Direction call has no pull either way.
    maker.current = maker.Centre();
    const int eighthsPerBar = score.BeatsPerBar() * 2;
    std::vector<MelodyNote> melody;
    std::vector<Rhythm> phraseRhythms;
    std::vector<int> phrasePitches, previousPitches;
    for (int bar = 0; bar < score.Bars(); ++bar) {
        const int inPhrase = bar % 4;
        const bool ending = inPhrase == 3 || bar == score.Bars() - 1;
        // Bars 0–3 form a statement, 4–7 its answer, 8–11 a new statement, and so on.
        const bool answer = (bar / 4) % 2 == 1; // the second phrase of a pair echoes the first
        if (inPhrase == 0) {
            // An answer phrase keeps the statement's rhythms and inherits its pitches. A new
            // statement clears both.
            previousPitches = answer ? phrasePitches : std::vector<int>{};
            phrasePitches.clear();
            if (!answer)
                phraseRhythms.clear();
        }
        // A rhythm is drawn only while this bar's slot is empty. Answer bars therefore reuse the
        // statement's rhythm and draw nothing.
        if (phraseRhythms.size() <= static_cast<size_t>(inPhrase)) {
            const auto& choices = Rhythms(eighthsPerBar, ending);
            phraseRhythms.push_back(choices[random.Below(static_cast<int>(choices.size()))]);
        }
        const Rhythm& rhythm = phraseRhythms[inPhrase];
        const Chord& chord = chords[bar % chords.size()];
        int pos = 0;
        for (size_t j = 0; j < rhythm.size(); ++j) {
            // In four-beat bars the strong positions are eighths 0 and 4; in six-eighth bars only
            // eighth 0 is strong.
            const bool strong = pos % (eighthsPerBar == 6 ? 6 : 4) == 0;
            const bool closing = ending && j + 1 == rhythm.size();
            // Rests still push a pitch below, so slot numbers in an answer line up with the same
            // notes of the statement.
            const size_t slot = phrasePitches.size();
            const int hint = slot < previousPitches.size() ? previousPitches[slot] : maker.current;
            // Only weak, non-closing notes can become rests, and a rest still advances pos.
            const bool rest = !strong && !closing && random.Uniform() < style.restChance;
            const bool echo = slot < previousPitches.size() && !closing;
            const int pitch =
                echo ? maker.Echo(chord, strong, hint) : maker.Choose(chord, strong, closing, hint);
            phrasePitches.push_back(pitch);
            if (!rest) {
                maker.current = pitch;
                // Beats count from the start of the piece: in 4/4, bar 2 at eighth 3 starts at 8 +
                // 1.5 = 9.5.
                const double beat = bar * score.BeatsPerBar() + pos / 2.0;
                const double accent = strong ? 1.0 : 0.82 + 0.08 * random.Uniform();
                melody.push_back({beat, rhythm[j] / 2.0, pitch, style.velocity * accent});
            }
            pos += rhythm[j];
        }
    }
    return melody;
}

} // namespace velmor::mksample
