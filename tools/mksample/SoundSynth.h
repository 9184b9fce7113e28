// The small synthesis kit the sample game's sounds are made with: a sample buffer that can wrap
// around (so that a loop's tails ring on into its start), a seeded random source, envelopes,
// filters, a room reverb and level helpers. Nothing here reads the clock or the environment,
// so the same calls give the same samples on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmor::mksample {

inline constexpr int kSoundRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;

// Interleaved float samples in [-1, 1]. A looping buffer wraps every write past its end back
// to its start, so whatever rings past the loop's end is heard at its beginning instead.
struct SoundBuffer {
    int rate = kSoundRate;
    int channels = 1;
    bool loop = false;
    std::vector<float> samples;

    SoundBuffer() = default;
    SoundBuffer(int channelCount, size_t frames, bool looping);
    size_t Frames() const { return channels ? samples.size() / channels : 0; }
    // Adds a mono value at a frame, spread over the channels by pan (-1 left … 1 right).
    void Add(size_t frame, double value, double pan = 0.0);
    // Adds one value to one channel.
    void AddTo(size_t frame, int channel, double value);
    float& At(size_t frame, int channel) { return samples[frame * channels + channel]; }
    float At(size_t frame, int channel) const { return samples[frame * channels + channel]; }

private:
    // The gains of the last pan asked for, since notes add many samples at one pan.
    double m_pan = 0.0, m_left = 0.70710678118654752, m_right = 0.70710678118654752;
};

// A small linear congruential source (Numerical Recipes constants): seeded, so every run
// draws the same numbers.
class SoundRandom {
public:
    explicit SoundRandom(uint32_t seed) : m_state(seed * 2654435761u + 12345u) {}
    uint32_t Next();
    double Uniform();                                 // [0, 1)
    double Signed() { return Uniform() * 2.0 - 1.0; } // [-1, 1)
    int Below(int n) { return n > 0 ? static_cast<int>(Uniform() * n) : 0; }

private:
    uint32_t m_state;
};

// FNV-1a over the bytes of a name, for seeds that follow the name.
uint32_t HashName(std::string_view name);

// Frequency of a MIDI note number (69 = A 440 Hz).
double NoteFrequency(double note);

// Attack, decay, sustain, release at time t (seconds) of a note held for `hold` seconds.
struct Adsr {
    double attack = 0.01, decay = 0.1, sustain = 0.8, release = 0.2;
    double operator()(double t, double hold) const;
    double Length(double hold) const { return hold + release; }
};

// Robert Bristow-Johnson's biquad filters, run in direct form I.
class Biquad {
public:
    enum class Kind { LowPass, HighPass, BandPass };
    void Set(Kind kind, double frequency, double q, int rate = kSoundRate);
    double Process(double x);
    void Reset() { m_x1 = m_x2 = m_y1 = m_y2 = 0.0; }

private:
    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

// A one-pole smoother, used as a gentle low-pass and for gliding parameters.
class OnePole {
public:
    void Set(double frequency, int rate = kSoundRate);
    double Process(double x) { return m_z += m_a * (x - m_z); }
    void Reset(double value = 0.0) { m_z = value; }

private:
    double m_a = 1.0, m_z = 0.0;
};

// Runs `filter(channel, x)` over every sample of every channel. A looping buffer is run twice
// round and only the second pass kept, so the filter's state at the start is the one it has
// at the end, and the loop's seam is as smooth as any other point.
template <typename Filter> void ProcessChannels(SoundBuffer& buffer, Filter&& filter);

// A Schroeder-Moorer room (four damped combs and two all-passes per channel, the right
// channel's lines slightly longer for width). mix 0 … 1 is the wet share.
void ApplyReverb(SoundBuffer& buffer, double size, double damping, double mix);

// A feedback echo of `delay` seconds; on stereo buffers the repeats alternate sides.
void ApplyEcho(SoundBuffer& buffer, double delay, double feedback, double mix);

// Scales the buffer so its largest magnitude is `peak`; silence stays silence.
void NormalizePeak(SoundBuffer& buffer, double peak);

// Short fades at both ends of a sound that plays once, so that it starts and stops without
// a click.
void FadeEnds(SoundBuffer& buffer, double fadeIn, double fadeOut);

// A band-limited sawtooth step (polyBLEP), phase in [0, 1), dt = frequency / rate.
double SawBlep(double phase, double dt);

template <typename Filter> void ProcessChannels(SoundBuffer& buffer, Filter&& filter) {
    const size_t frames = buffer.Frames();
    const int passes = buffer.loop ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const bool keep = pass == passes - 1;
        for (size_t i = 0; i < frames; ++i) {
            for (int c = 0; c < buffer.channels; ++c) {
                const double y = filter(c, static_cast<double>(buffer.At(i, c)));
                if (keep)
                    buffer.At(i, c) = static_cast<float>(y);
            }
        }
    }
}

} // namespace velmor::mksample
