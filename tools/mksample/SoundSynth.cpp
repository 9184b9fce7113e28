/*
 * Implements the synthesis kit: buffer writes that wrap on looping buffers, a seeded LCG and a
 * name hash for seeds, note frequencies, envelopes, biquad and one-pole filters, a polyBLEP saw,
 * and the effects. The reverb keeps a bank of comb and all-pass lines per channel, and the echo
 * keeps one interleaved delay line. Both are fed sample by sample through ProcessChannels, so on a
 * looping buffer the state left by the first pass carries into the kept second pass. NormalizePeak
 * and FadeEnds work directly on the stored samples.
 */
#include "SoundSynth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velmor::mksample {

SoundBuffer::SoundBuffer(int channelCount, size_t frames, bool looping)
    : channels(channelCount), loop(looping), samples(frames * channelCount, 0.0f) {}

void SoundBuffer::AddTo(size_t frame, int channel, double value) {
    const size_t frames = Frames();
    if (frames == 0)
        return;
    // On a one-shot buffer, writes past the end are dropped; on a looping buffer they wrap, so
    // with 1000 frames, frame 1250 lands on frame 250. An empty buffer takes nothing, which also
    // keeps the modulo from dividing by zero.
    if (frame >= frames) {
        if (!loop)
            return;
        frame %= frames;
    }
    samples[frame * channels + channel] += static_cast<float>(value);
}

void SoundBuffer::Add(size_t frame, double value, double pan) {
    if (channels == 1) {
        AddTo(frame, 0, value);
        return;
    }
    // The gains are recomputed only when the pan changes. The cache compares the unclamped value,
    // and the initial m_pan of 0 matches the 0.707 gains the fields start with.
    if (pan != m_pan) {
        // Equal-power pan: the centre is 3 dB down on each side.
        const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
        m_pan = pan;
        // Pan −1 gives angle 0 (left 1, right 0), pan 1 gives π/2 (left 0, right 1), and pan 0
        // gives π/4, about 0.707 on each side.
        m_left = std::cos(angle);
        m_right = std::sin(angle);
    }
    AddTo(frame, 0, value * m_left);
    AddTo(frame, 1, value * m_right);
}

uint32_t SoundRandom::Next() {
    m_state = m_state * 1664525u + 1013904223u;
    return m_state;
}

// Keeps the top 24 bits of the state and divides by 2^24, so the result is k/2^24 for k in 0 …
// 2^24−1 and never reaches 1.
double SoundRandom::Uniform() {
    // The high bits of an LCG are the well-mixed ones.
    return static_cast<double>(Next() >> 8) / 16777216.0;
}

uint32_t HashName(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Twelve notes per doubling from note 69; for example, note 60 gives 440 · 2^(−9/12) ≈ 261.6 Hz.
double NoteFrequency(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Before the note starts the level is 0. While the note is held, the level ramps linearly up over
// attack, down to sustain over decay, then stays there. After `hold`, it falls linearly from
// wherever it stood at `hold`, so a note cut during its attack releases from that partial level. A
// zero attack or decay skips its stage because its u < … test fails. With the defaults and hold
// 0.05: held(0.05) = 1 − 0.2·0.04/0.1 = 0.92, and at t = 0.15 the level is 0.92 · (1 − 0.1/0.2) =
// 0.46.
double Adsr::operator()(double t, double hold) const {
    if (t < 0.0)
        return 0.0;
    auto held = [&](double u) {
        if (u < attack)
            return u / attack;
        if (u < attack + decay)
            return 1.0 - (1.0 - sustain) * (u - attack) / decay;
        return sustain;
    };
    if (t < hold)
        return held(t);
    if (release <= 0.0 || t >= hold + release)
        return 0.0;
    return held(hold) * (1.0 - (t - hold) / release);
}

void Biquad::Set(Kind kind, double frequency, double q, int rate) {
    // The cutoff is clamped to 10 Hz … 0.45 of the rate (19845 Hz at 44.1 kHz), so w stays below
    // the Nyquist angle. Every coefficient is divided by a0, so Process needs no a0 term.
    const double w = 2.0 * kPi * std::clamp(frequency, 10.0, rate * 0.45) / rate;
    const double cw = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    double b0 = 0, b1 = 0, b2 = 0;
    switch (kind) {
    case Kind::LowPass:
        b0 = b2 = (1.0 - cw) / 2.0;
        b1 = 1.0 - cw;
        break;
    case Kind::HighPass:
        b0 = b2 = (1.0 + cw) / 2.0;
        b1 = -(1.0 + cw);
        break;
    case Kind::BandPass: // constant 0 dB peak gain
        b0 = alpha;
        b2 = -alpha;
        break;
    }
    m_b0 = b0 / a0;
    m_b1 = b1 / a0;
    m_b2 = b2 / a0;
    m_a1 = -2.0 * cw / a0;
    m_a2 = (1.0 - alpha) / a0;
}

// Keeps the two previous inputs and the two previous outputs separately. The feedback terms are
// subtracted because Set stores the denominator's a1 and a2 with their own sign.
double Biquad::Process(double x) {
    const double y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
    m_x2 = m_x1;
    m_x1 = x;
    m_y2 = m_y1;
    m_y1 = y;
    return y;
}

void OnePole::Set(double frequency, int rate) {
    // The smoothing factor for a cutoff `frequency`: 14 Hz at 44.1 kHz gives a ≈ 0.002, so each
    // sample moves about 0.2% of the way towards the input.
    m_a = 1.0 - std::exp(-2.0 * kPi * frequency / rate);
}

// A naive ramp from −1 to 1, with a polynomial correction within dt on each side of the wrap. At
// phase 0, and as the phase nears 1, the corrected value is 0, the midpoint of the jump, which
// softens the hard step that would alias.
double SawBlep(double phase, double dt) {
    double value = 2.0 * phase - 1.0;
    if (phase < dt) {
        const double t = phase / dt;
        value -= t + t - t * t - 1.0;
    } else if (phase > 1.0 - dt) {
        const double t = (phase - 1.0) / dt;
        value -= t * t + t + t + 1.0;
    }
    return value;
}

namespace {

// A feedback comb whose loop is damped by a one-pole low-pass, as in Moorer's reverberator.
class DampedComb {
public:
    DampedComb(size_t length, double feedback, double damping)
        : m_line(length, 0.0), m_feedback(feedback), m_damping(damping) {}
    double Process(double x) {
        const double y = m_line[m_pos];
        // m_store low-passes what leaves the line before it is fed back, so high frequencies die
        // sooner. Damping 0 passes the output through unchanged; values near 1 smooth it heavily.
        m_store = y * (1.0 - m_damping) + m_store * m_damping;
        m_line[m_pos] = x + m_store * m_feedback;
        if (++m_pos == m_line.size())
            m_pos = 0;
        return y;
    }

private:
    std::vector<double> m_line;
    size_t m_pos = 0;
    double m_feedback, m_damping, m_store = 0.0;
};

class AllPass {
public:
    explicit AllPass(size_t length) : m_line(length, 0.0) {}
    double Process(double x) {
        const double delayed = m_line[m_pos];
        const double y = delayed - x;
        // The line stores the input plus half the delayed value, and the output is the delayed
        // value minus the input; this diffuses the comb echoes.
        m_line[m_pos] = x + delayed * 0.5;
        if (++m_pos == m_line.size())
            m_pos = 0;
        return y;
    }

private:
    std::vector<double> m_line;
    size_t m_pos = 0;
};

struct ReverbChannel {
    std::vector<DampedComb> combs;
    std::vector<AllPass> allPasses;

    ReverbChannel(size_t spread, double size, double damping) {
        // Mutually prime line lengths (at 44.1 kHz) keep the echoes from lining up.
        static constexpr std::array<size_t, 4> kCombs = {1116, 1277, 1422, 1557};
        static constexpr std::array<size_t, 2> kAllPasses = {556, 341};
        // Loop gain rises with size: size 0 gives 0.7 and size 1 gives 0.98, so larger rooms ring
        // longer. The clamp keeps the gain below 1.
        const double feedback = 0.7 + 0.28 * std::clamp(size, 0.0, 1.0);
        for (size_t length : kCombs)
            combs.emplace_back(length + spread, feedback, damping);
        for (size_t length : kAllPasses)
            allPasses.emplace_back(length + spread);
    }
    double Process(double x) {
        double sum = 0.0;
        // Each comb gets a tenth of the input. The combs run in parallel and are summed, and the
        // sum then passes through the all-passes in series.
        for (auto& comb : combs)
            sum += comb.Process(x * 0.1);
        for (auto& pass : allPasses)
            sum = pass.Process(sum);
        return sum;
    }
};

} // namespace

void ApplyReverb(SoundBuffer& buffer, double size, double damping, double mix) {
    std::vector<ReverbChannel> rooms;
    for (int c = 0; c < buffer.channels; ++c)
        rooms.emplace_back(static_cast<size_t>(23 * c), size, damping);
    ProcessChannels(buffer, [&](int c, double x) {
        // The dry level falls by half the mix and the wet level is doubled: mix 0.3 keeps 0.85 of
        // the dry signal and adds 0.6 times the reverb.
        return x * (1.0 - mix * 0.5) + rooms[c].Process(x) * mix * 2.0;
    });
}

void ApplyEcho(SoundBuffer& buffer, double delay, double feedback, double mix) {
    // The line is at least one frame long, so a zero delay still leaves something to index.
    const size_t length = std::max<size_t>(1, static_cast<size_t>(delay * buffer.rate));
    const int channels = buffer.channels;
    std::vector<double> line(length * channels, 0.0);
    std::array<double, 2> input{}, delayed{};
    size_t pos = 0;
    ProcessChannels(buffer, [&](int c, double x) {
        // Only two slots are kept: channel 0 uses slot 0 and every later channel uses slot 1.
        const int k = std::min(c, 1);
        input[k] = x;
        // The delayed value is read before this frame's write, so it is what went in `length`
        // frames earlier.
        delayed[k] = line[pos * channels + c];
        // The line is written only after every channel of the frame has been read, because on
        // stereo each side's write needs the other side's input.
        if (c == channels - 1) {
            // On stereo buffers each repeat feeds the other side, so echoes ping-pong.
            for (int w = 0; w < channels; ++w) {
                const int from = channels == 2 ? 1 - w : w;
                line[pos * channels + w] = input[from] + delayed[from] * feedback;
            }
            pos = (pos + 1) % length;
        }
        return x + delayed[k] * mix;
    });
}

void NormalizePeak(SoundBuffer& buffer, double peak) {
    float largest = 0.0f;
    for (float s : buffer.samples)
        largest = std::max(largest, std::fabs(s));
    // An all-zero buffer is left as it is, which avoids dividing by zero.
    if (largest <= 0.0f)
        return;
    // For example, a largest magnitude of 0.35 with peak 0.7 doubles every sample.
    const double scale = peak / largest;
    for (float& s : buffer.samples)
        s = static_cast<float>(s * scale);
}

void FadeEnds(SoundBuffer& buffer, double fadeIn, double fadeOut) {
    const size_t frames = buffer.Frames();
    const size_t in = std::min(frames, static_cast<size_t>(fadeIn * buffer.rate));
    const size_t out = std::min(frames, static_cast<size_t>(fadeOut * buffer.rate));
    // The gain runs i/in, so the first frame is zeroed and the fade reaches full level at frame
    // `in`. Both lengths are capped at the buffer's length.
    for (size_t i = 0; i < in; ++i)
        for (int c = 0; c < buffer.channels; ++c)
            buffer.At(i, c) *= static_cast<float>(static_cast<double>(i) / in);
    // The fade-out mirrors the fade-in from the last frame, which is zeroed. Where the two fades
    // overlap, a frame is scaled by both.
    for (size_t i = 0; i < out; ++i)
        for (int c = 0; c < buffer.channels; ++c)
            buffer.At(frames - 1 - i, c) *= static_cast<float>(static_cast<double>(i) / out);
}

} // namespace velmor::mksample
