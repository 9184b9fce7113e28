// A piece of music in the making: a whole number of bars at a tempo whose beat is a whole
// number of frames, rendered into a looping buffer so that the notes that ring past the last
// bar are heard under the first one, as they are when the music channel plays it again.
#pragma once

#include "SoundInstrument.h"

#include <string_view>
#include <vector>

namespace velmor::mksample {

// A chord as a root (semitones above the key) and its tones (semitones above the root).
struct Chord {
    int root = 0;
    std::vector<int> tones{0, 4, 7};
};

struct MelodyNote {
    double beat = 0;   // from the start of the piece
    double length = 1; // in beats
    int pitch = 60;    // MIDI note
    double velocity = 0.7;
};

class SoundScore {
public:
    // Throws std::logic_error when a beat at `bpm` is not a whole number of frames.
    SoundScore(int bpm, int beatsPerBar, int bars, int key);

    size_t Frame(double beat) const;
    double Seconds(double beats) const { return beats * m_framesPerBeat / kSoundRate; }
    int Beats() const { return m_beatsPerBar * m_bars; }
    int BeatsPerBar() const { return m_beatsPerBar; }
    int Bars() const { return m_bars; }
    int Key() const { return m_key; }
    // The note held for `beats` beats from `beat`.
    NoteSpec Note(double beat, double beats, double pitch, double velocity, double pan) const;

    // The chord's tones as MIDI notes, from the lowest one at or above `lowest`, `count` notes
    // going up through the chord's tones and their octaves.
    std::vector<int> Voicing(const Chord& chord, int lowest, int count) const;

    // Melodic parts go through the room's reverb; drums are mixed drier.
    SoundBuffer& Tonal() { return m_tonal; }
    SoundBuffer& Drums() { return m_drums; }
    // Mixes the two layers with their reverbs and brings the peak to -1 dBFS.
    SoundBuffer Finish(double roomSize, double reverbMix);

private:
    size_t m_framesPerBeat;
    int m_beatsPerBar, m_bars, m_key;
    SoundBuffer m_tonal, m_drums;
};

// Reads a melody written as "C5:2 E5:2 R:1 …": a note name (C to B, # or b, an octave) or R for
// a rest, and its length in eighth notes; "|" between bars is only for the reader. Throws
// std::logic_error on a malformed token or when the lengths do not fill the score exactly.
std::vector<MelodyNote> ParseMelody(std::string_view text, const SoundScore& score, int transpose,
                                    double velocity);

} // namespace velmor::mksample
