// The instruments of the sample game's music: each call renders one note into a buffer (which
// wraps when it loops). Timbres are additive (piano, music box, marimba, koto, bass), subtractive
// (the string pad) or modelled loosely (flute, drums).
#pragma once

#include "SoundSynth.h"

#include <vector>

namespace velmor::mksample {

struct NoteSpec {
    size_t start = 0;       // first frame
    double frequency = 440; // Hz
    double hold = 0.5;      // seconds the key is held
    double velocity = 0.7;  // 0 … 1
    double pan = 0.0;       // -1 left … 1 right
};

// One sine partial: its frequency as a multiple of the note's, its level, and the time in
// seconds its level takes to fall to 1/e.
struct Partial {
    double ratio;
    double amplitude;
    double decay;
};

// Sums decaying partials with a linear attack and, once the key is let go, a release that
// falls 60 dB in `release` seconds.
void RenderPartials(SoundBuffer& out, const NoteSpec& note, const std::vector<Partial>& partials,
                    double attack, double release);

void RenderPiano(SoundBuffer& out, const NoteSpec& note);
void RenderMusicBox(SoundBuffer& out, const NoteSpec& note);
void RenderMarimba(SoundBuffer& out, const NoteSpec& note);
void RenderKoto(SoundBuffer& out, const NoteSpec& note);
void RenderBass(SoundBuffer& out, const NoteSpec& note);
// A plucked string: short for pizzicato strings, ringing for a nylon guitar.
void RenderPizzicato(SoundBuffer& out, const NoteSpec& note);
void RenderGuitar(SoundBuffer& out, const NoteSpec& note);
// Three detuned band-limited saws through a low-pass, slow to rise and fall.
void RenderPad(SoundBuffer& out, const NoteSpec& note);
// A breathy sine-like tone with delayed vibrato.
void RenderFlute(SoundBuffer& out, const NoteSpec& note, SoundRandom& random);

void RenderKick(SoundBuffer& out, size_t start, double velocity);
void RenderTaiko(SoundBuffer& out, size_t start, double velocity, double pan, SoundRandom& random);
void RenderShaker(SoundBuffer& out, size_t start, double velocity, double pan, SoundRandom& random);
// The dry "ka" of a stick on a drum's rim.
void RenderRim(SoundBuffer& out, size_t start, double velocity, double pan, SoundRandom& random);

} // namespace velmor::mksample
