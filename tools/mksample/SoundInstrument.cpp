/*
 * Renders instrument notes and drum hits by adding them into a SoundBuffer from a start frame.
 * Most pitched instruments only pick a list of partials (frequency ratio, amplitude, decay time)
 * and call RenderPartials. RenderPartials sums decaying sine phasors and shapes them with an
 * attack ramp and a release after the hold. RenderPad and RenderFlute instead run oscillators and
 * a Biquad under an Adsr envelope, and each drum writes a fixed length of swept sine or filtered
 * noise straight into the buffer. Functions given a SoundRandom draw from it once per frame, so
 * the call order decides the noise each one gets.
 */
#include "SoundInstrument.h"

#include <algorithm>
#include <cmath>

namespace velmor::mksample {

namespace {

constexpr double kSilent = 1e-4; // -80 dB: a partial below this is not rendered further

// The envelope of RenderPartials at frame i.
double PartialEnvelope(size_t i, size_t attackFrames, size_t holdFrames, double releaseRate) {
    // A linear rise over attackFrames (none when 0), then an exponential fall once past
    // holdFrames; with release 0.35 s the level 0.35 s after the hold is e^-6.9 ≈ 0.001.
    double level = attackFrames ? std::min(1.0, static_cast<double>(i) / attackFrames) : 1.0;
    if (i > holdFrames)
        level *= std::exp(-releaseRate * static_cast<double>(i - holdFrames));
    return level;
}

// Adds a mono note to the buffer at the note's start and pan.
void Place(SoundBuffer& out, const NoteSpec& note, const std::vector<double>& mono) {
    for (size_t i = 0; i < mono.size(); ++i)
        out.Add(note.start + i, mono[i], note.pan);
}

} // namespace

void RenderPartials(SoundBuffer& out, const NoteSpec& note, const std::vector<Partial>& partials,
                    double attack, double release) {
    const double rate = out.rate;
    // Each partial is a decaying complex phasor: one complex multiply per sample instead of a
    // sine and an exponential. They are kept longest-lived first, so the ones still sounding
    // are always the front of the list and the inner loop runs over independent phasors.
    struct Phasor {
        double re, im, c, s;
        size_t end;
    };
    std::vector<Phasor> phasors;
    for (const Partial& p : partials) {
        const double frequency = note.frequency * p.ratio;
        // Skips partials at or above 0.45 of the rate (19845 Hz at 44.1 kHz) and those already
        // under kSilent, which would also make the log below negative.
        if (frequency >= rate * 0.45 || p.amplitude <= kSilent)
            continue;
        const double w = 2.0 * kPi * frequency / rate;
        // The per-sample factor that makes the amplitude fall by a factor of e every `decay`
        // seconds.
        const double r = std::exp(-1.0 / (p.decay * rate));
        // The frame where amplitude·e^(-t/decay) reaches kSilent: amplitude 1 and decay 1.6 s give
        // 1.6 × ln(10000) × 44100 ≈ 649,900 frames, about 14.7 s.
        const size_t end =
            static_cast<size_t>(p.decay * std::log(p.amplitude / kSilent) * rate) + 1;
        // Starts at (amplitude, 0), so the imaginary part, which is what gets summed, begins as a
        // sine at phase 0.
        phasors.push_back({p.amplitude, 0.0, std::cos(w) * r, std::sin(w) * r, end});
    }
    std::stable_sort(phasors.begin(), phasors.end(),
                     [](const Phasor& a, const Phasor& b) { return a.end > b.end; });
    const size_t longest = phasors.empty() ? 0 : phasors.front().end;
    // Lasts the hold plus the release (at least 10 ms), but never past the longest partial; with
    // no partials it is 0 frames and nothing is added.
    const size_t frames =
        std::min(longest, static_cast<size_t>((note.hold + std::max(release, 0.01)) * rate));
    std::vector<double> mono(frames, 0.0);
    size_t active = phasors.size();
    for (size_t i = 0; i < frames; ++i) {
        // After the descending sort, expired partials sit at the back, so shrinking `active`
        // retires them without moving the rest.
        while (active > 0 && phasors[active - 1].end <= i)
            --active;
        double sum = 0.0;
        for (size_t k = 0; k < active; ++k) {
            Phasor& p = phasors[k];
            sum += p.im;
            // Multiplies by (c + i·s), turning the phasor by w and shrinking it by r.
            const double re = p.re * p.c - p.im * p.s;
            p.im = p.re * p.s + p.im * p.c;
            p.re = re;
        }
        mono[i] = sum;
    }
    const size_t attackFrames = static_cast<size_t>(attack * rate);
    const size_t holdFrames = static_cast<size_t>(note.hold * rate);
    // 6.9 ≈ ln(1000), so the level is down by 60 dB `release` seconds after the hold.
    const double releaseRate = 6.9 / (std::max(release, 0.01) * rate);
    for (size_t i = 0; i < frames; ++i)
        mono[i] *= note.velocity * PartialEnvelope(i, attackFrames, holdFrames, releaseRate);
    Place(out, note, mono);
}

void RenderPiano(SoundBuffer& out, const NoteSpec& note) {
    // Low strings ring longer; upper partials die faster, and a soft touch is darker.
    const double base = std::clamp(3.2 * std::sqrt(261.6 / note.frequency), 0.9, 6.0);
    // Velocity 1 gives 0.2 and velocity 0 gives 0.45; partial h is scaled by e^(-darkness·(h-1)).
    const double darkness = 0.45 - 0.25 * note.velocity;
    std::vector<Partial> partials;
    for (int h = 1; h <= 14; ++h) {
        // Stretches the upper partials sharp: h = 14 gives √1.0588 ≈ 1.029, about 2.9% above 14
        // times the note.
        const double stretch = std::sqrt(1.0 + 0.0003 * h * h);
        const double amplitude = std::pow(h, -1.15) * std::exp(-darkness * (h - 1));
        const double decay = base / (1.0 + 0.7 * (h - 1));
        partials.push_back({h * stretch, amplitude * 0.6, decay});
        // The strike's bright first moment, fading quickly into the slow sustain.
        partials.push_back({h * stretch, amplitude * 0.4, std::min(decay, 0.25)});
        if (h <= 3) // a second string a hair sharp: the slow beating of a real unison
            partials.push_back({h * stretch * 1.0008, amplitude * 0.3, decay});
    }
    RenderPartials(out, note, partials, 0.003, 0.35);
}

void RenderMusicBox(SoundBuffer& out, const NoteSpec& note) {
    RenderPartials(
        out, note,
        {{1.0, 1.0, 1.6}, {2.0, 0.22, 0.8}, {3.0, 0.08, 0.45}, {5.4, 0.1, 0.2}, {8.93, 0.04, 0.08}},
        0.001, 1.2);
}

void RenderMarimba(SoundBuffer& out, const NoteSpec& note) {
    RenderPartials(out, note, {{1.0, 1.0, 0.55}, {3.93, 0.3, 0.12}, {9.2, 0.07, 0.03}}, 0.002,
                   0.25);
}

void RenderKoto(SoundBuffer& out, const NoteSpec& note) {
    std::vector<Partial> partials;
    for (int h = 1; h <= 10; ++h)
        partials.push_back({h * 1.0005, 0.9 / h, 1.4 / std::pow(h, 0.8)});
    RenderPartials(out, note, partials, 0.002, 0.5);
}

void RenderBass(SoundBuffer& out, const NoteSpec& note) {
    RenderPartials(out, note, {{1.0, 1.0, 1.6}, {2.0, 0.35, 0.8}, {3.0, 0.12, 0.4}}, 0.008, 0.15);
}

void RenderPizzicato(SoundBuffer& out, const NoteSpec& note) {
    std::vector<Partial> partials;
    for (int h = 1; h <= 8; ++h)
        partials.push_back({static_cast<double>(h), 0.8 / h, 0.35 / std::sqrt(h)});
    RenderPartials(out, note, partials, 0.004, 0.2);
}

void RenderGuitar(SoundBuffer& out, const NoteSpec& note) {
    std::vector<Partial> partials;
    for (int h = 1; h <= 12; ++h) {
        // Plucked near the bridge: the fourth partials are strong, the rest fall off.
        const double amplitude = (0.7 + 0.3 * std::sin(h * kPi / 5.0)) / h;
        partials.push_back({h * 1.0003, amplitude, 1.8 / std::pow(h, 0.7)});
    }
    RenderPartials(out, note, partials, 0.002, 0.3);
}

void RenderPad(SoundBuffer& out, const NoteSpec& note) {
    const Adsr envelope{0.6, 0.6, 0.8, 1.2};
    const double rate = out.rate;
    const size_t frames = static_cast<size_t>(envelope.Length(note.hold) * rate);
    Biquad lowPass;
    // The cutoff is three times the note, capped at 2200 Hz: a 440 Hz note gives 1320 Hz, and a
    // 1000 Hz note gives 2200 Hz.
    lowPass.Set(Biquad::Kind::LowPass, std::min(note.frequency * 3.0, 2200.0), 0.7);
    const double detune[3] = {0.996, 1.0, 1.004};
    // Three saws detuned by ±0.4%, starting a third of a cycle apart so their edges do not
    // coincide.
    double phase[3] = {0.0, 0.33, 0.67};
    std::vector<double> mono(frames);
    for (size_t i = 0; i < frames; ++i) {
        double sum = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double dt = note.frequency * detune[k] / rate;
            sum += SawBlep(phase[k], dt);
            phase[k] += dt;
            // Wraps the phase back into [0, 1) each frame.
            phase[k] -= std::floor(phase[k]);
        }
        mono[i] = lowPass.Process(sum / 3.0) * note.velocity * envelope(i / rate, note.hold);
    }
    Place(out, note, mono);
}

void RenderFlute(SoundBuffer& out, const NoteSpec& note, SoundRandom& random) {
    const Adsr envelope{0.07, 0.12, 0.85, 0.15};
    const double rate = out.rate;
    const size_t frames = static_cast<size_t>(envelope.Length(note.hold) * rate);
    Biquad breath;
    breath.Set(Biquad::Kind::BandPass, note.frequency * 2.0, 2.0);
    double phase = 0.0;
    std::vector<double> mono(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double t = i / rate;
        // The vibrato fades in over 0.4 s to ±0.4% at 5.2 Hz.
        const double vibrato = 1.0 + 0.004 * std::min(1.0, t / 0.4) * std::sin(2 * kPi * 5.2 * t);
        // Accumulating the phase, rather than taking it from t, lets the vibrato bend the
        // frequency without jumps in the waveform.
        phase += 2.0 * kPi * note.frequency * vibrato / rate;
        const double tone =
            std::sin(phase) + 0.22 * std::sin(2 * phase) + 0.07 * std::sin(3 * phase);
        const double air = breath.Process(random.Signed()) * 0.25;
        mono[i] = (tone + air) * note.velocity * envelope(t, note.hold);
    }
    Place(out, note, mono);
}

void RenderKick(SoundBuffer& out, size_t start, double velocity) {
    const double rate = out.rate;
    double phase = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(0.45 * rate); ++i) {
        const double t = i / rate;
        // The pitch falls from 118 Hz toward 48 Hz with a 35 ms time constant; the 0.45 s body is
        // added without a pan.
        phase += 2.0 * kPi * (48.0 + 70.0 * std::exp(-t / 0.035)) / rate;
        const double attack = std::min(1.0, t / 0.002);
        out.Add(start + i, std::sin(phase) * std::exp(-t / 0.16) * attack * velocity);
    }
}

void RenderTaiko(SoundBuffer& out, size_t start, double velocity, double pan, SoundRandom& random) {
    const double rate = out.rate;
    Biquad skin;
    skin.Set(Biquad::Kind::LowPass, 350.0, 0.8);
    double phase = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(1.0 * rate); ++i) {
        const double t = i / rate;
        // A one-second hit whose pitch falls from 107 Hz toward 62 Hz, with low-passed noise for
        // the stick's impact.
        phase += 2.0 * kPi * (62.0 + 45.0 * std::exp(-t / 0.05)) / rate;
        const double body = std::sin(phase) * std::exp(-t / 0.3);
        const double hit = skin.Process(random.Signed()) * std::exp(-t / 0.04) * 0.6;
        const double attack = std::min(1.0, t / 0.003);
        out.Add(start + i, (body + hit) * attack * velocity, pan);
    }
}

void RenderShaker(SoundBuffer& out, size_t start, double velocity, double pan,
                  SoundRandom& random) {
    const double rate = out.rate;
    Biquad high;
    high.Set(Biquad::Kind::HighPass, 6500.0, 0.7);
    // 0.12 s of noise above 6500 Hz, rising over 8 ms and then decaying with a 25 ms time
    // constant.
    for (size_t i = 0; i < static_cast<size_t>(0.12 * rate); ++i) {
        const double t = i / rate;
        const double envelope = std::min(1.0, t / 0.008) * std::exp(-t / 0.025);
        out.Add(start + i, high.Process(random.Signed()) * envelope * velocity, pan);
    }
}

void RenderRim(SoundBuffer& out, size_t start, double velocity, double pan, SoundRandom& random) {
    const double rate = out.rate;
    Biquad band;
    band.Set(Biquad::Kind::BandPass, 1800.0, 3.0);
    for (size_t i = 0; i < static_cast<size_t>(0.08 * rate); ++i) {
        const double t = i / rate;
        const double tone = std::sin(2 * kPi * 820.0 * t) * std::exp(-t / 0.015);
        const double click = band.Process(random.Signed()) * std::exp(-t / 0.01) * 2.0;
        out.Add(start + i, (tone + click) * velocity, pan);
    }
}

} // namespace velmor::mksample
