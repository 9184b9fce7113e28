/*
 * Lays notes on a fixed timeline of beats. A SoundScore owns two stereo buffers of the piece's
 * exact length, one for tonal parts and one for drums. Composers convert beats to frames with
 * Frame and Note, pick chord pitches with Voicing, render into the buffers, and call Finish once
 * to reverb and mix them. ParseMelody reads the text notation of the written tunes.
 */
#include "SoundScore.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace velmor::mksample {

SoundScore::SoundScore(int bpm, int beatsPerBar, int bars, int key)
    : m_framesPerBeat(0), m_beatsPerBar(beatsPerBar), m_bars(bars), m_key(key) {
    // A whole number of frames per beat keeps every bar line on an exact frame, so the end of the
    // piece meets its start: at 44.1 kHz, 72 bpm gives 2,646,000 / 72 = 36,750 frames.
    if (bpm <= 0 || (static_cast<size_t>(kSoundRate) * 60) % bpm != 0)
        throw std::logic_error("a beat must be a whole number of frames");
    m_framesPerBeat = static_cast<size_t>(kSoundRate) * 60 / bpm;
    const size_t frames = m_framesPerBeat * beatsPerBar * bars;
    m_tonal = SoundBuffer(2, frames, true);
    m_drums = SoundBuffer(2, frames, true);
}

// Rounds to the nearest frame: beat 1.5 at 36,750 frames per beat is frame 55,125.
size_t SoundScore::Frame(double beat) const {
    return static_cast<size_t>(beat * static_cast<double>(m_framesPerBeat) + 0.5);
}

NoteSpec SoundScore::Note(double beat, double beats, double pitch, double velocity,
                          double pan) const {
    NoteSpec note;
    note.start = Frame(beat);
    note.hold = Seconds(beats);
    note.frequency = NoteFrequency(pitch);
    note.velocity = velocity;
    note.pan = pan;
    return note;
}

std::vector<int> SoundScore::Voicing(const Chord& chord, int lowest, int count) const {
    std::vector<int> notes;
    // Takes tones at or above `lowest`, octave by octave, and keeps a tone only if it is higher
    // than the last one taken. With key 62, root 0, tones {0, 3, 7, 10, 14}, lowest 65 and count
    // 5, it takes 65, 69, 72 and 76, skips 74, and ends on 77.
    for (int octave = -2; octave < 8 && static_cast<int>(notes.size()) < count; ++octave) {
        for (int tone : chord.tones) {
            const int pitch = m_key + chord.root + tone + 12 * octave;
            if (pitch >= lowest && static_cast<int>(notes.size()) < count &&
                (notes.empty() || pitch > notes.back()))
                notes.push_back(pitch);
        }
    }
    return notes;
}

SoundBuffer SoundScore::Finish(double roomSize, double reverbMix) {
    ApplyReverb(m_tonal, roomSize, 0.45, reverbMix);
    // The drums get a small fixed room and 40 % of the reverb mix, so they stay drier than the
    // tonal parts.
    ApplyReverb(m_drums, 0.3, 0.6, reverbMix * 0.4);
    SoundBuffer mix = m_tonal;
    // The constructor gives both buffers the same frame count, so they line up sample by sample.
    for (size_t i = 0; i < mix.samples.size(); ++i)
        mix.samples[i] += m_drums.samples[i];
    // A peak of 0.89 is about −1 dBFS.
    NormalizePeak(mix, 0.89);
    return mix;
}

namespace {

int ParsePitch(std::string_view name) {
    // Semitones above C for the letters A to G, indexed by each letter's distance from 'A'.
    static constexpr int kSteps[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        throw std::logic_error("bad note name: " + std::string(name));
    int pitch = kSteps[name[0] - 'A'];
    size_t pos = 1;
    if (name[pos] == '#' || name[pos] == 'b')
        pitch += name[pos++] == '#' ? 1 : -1;
    if (pos + 1 != name.size() || name[pos] < '0' || name[pos] > '9')
        throw std::logic_error("bad note name: " + std::string(name));
    // Octave digit n adds 12 × (n + 1), so C4 is 60 and "G#4" is 7 + 1 + 60 = 68. Only a single
    // octave digit is accepted.
    return pitch + 12 * (name[pos] - '0' + 1);
}

} // namespace

std::vector<MelodyNote> ParseMelody(std::string_view text, const SoundScore& score, int transpose,
                                    double velocity) {
    std::vector<MelodyNote> melody;
    int eighths = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        // Tokens are split at single spaces. Empty tokens and bar lines are skipped, so bars are
        // never checked one by one, only the total below.
        const size_t end = std::min(text.find(' ', pos), text.size());
        const std::string_view token = text.substr(pos, end - pos);
        pos = end + 1;
        if (token.empty() || token == "|")
            continue;
        const size_t colon = token.find(':');
        if (colon == std::string_view::npos || colon + 1 >= token.size())
            throw std::logic_error("bad melody token: " + std::string(token));
        const int length = std::stoi(std::string(token.substr(colon + 1)));
        const std::string_view name = token.substr(0, colon);
        // "R" is a rest: it adds its length without a note.
        if (name != "R")
            melody.push_back({eighths / 2.0, length / 2.0, ParsePitch(name) + transpose, velocity});
        eighths += length;
    }
    if (eighths != score.Beats() * 2)
        throw std::logic_error("melody does not fill its bars: " + std::to_string(eighths));
    return melody;
}

} // namespace velmor::mksample
