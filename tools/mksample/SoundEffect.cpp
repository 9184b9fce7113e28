/*
 * Synthesises the sample game's sound effects, each from a seed, so the same seed always gives the
 * same buffer. ChooseEffect scans an asset's name and description for keywords and picks an
 * EffectKind. MakeEffect calls that kind's maker through a table indexed by the enum. The makers
 * layer their sounds with Paint, WoodHit and MovingNoise, which add into one SoundBuffer and share
 * a SoundRandom, so the order of draws fixes the result. Most one-shot makers finish with reverb,
 * peak normalising and fades. The looping ambiences avoid a seam and leave their ends unfaded.
 */
#include "SoundEffect.h"

#include "SoundInstrument.h"
#include "SoundVoice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

namespace velmor::mksample {

namespace {

size_t Frames(double seconds) {
    // The product is truncated toward zero.
    return static_cast<size_t>(seconds * kSoundRate);
}

// Calls `sample(t)` for each frame of `seconds` from `at` and adds the result.
void Paint(SoundBuffer& out, double at, double seconds, const std::function<double(double)>& sample,
           double pan = 0.0) {
    // Adds rather than overwrites, so layers mix. `sample` gets the time since `at` and is called
    // frame by frame in order, so lambdas may keep state such as a phase or a filter.
    const size_t start = Frames(at);
    for (size_t i = 0; i < Frames(seconds); ++i)
        out.Add(start + i, sample(static_cast<double>(i) / kSoundRate), pan);
}

std::vector<Partial> BellPartials(double length) {
    // Five entries whose third value is `length` scaled down for each later one.
    return {{1.0, 1.0, length},
            {2.0, 0.45, length * 0.55},
            {3.0, 0.25, length * 0.32},
            {4.16, 0.2, length * 0.18},
            {5.43, 0.1, length * 0.11}};
}

SoundBuffer Chime(uint32_t) {
    // Four strikes 0.85 s apart, at 0.02, 0.87, 1.72 and 2.57 s. The 4.4 s buffer leaves room for
    // the last one's ring.
    SoundBuffer out(1, Frames(4.4), false);
    const int tune[4] = {76, 72, 74, 67}; // the four tones of a school chime
    for (int i = 0; i < 4; ++i)
        RenderPartials(out, {Frames(0.02 + i * 0.85), NoteFrequency(tune[i]), 3.0, 0.8, 0.0},
                       BellPartials(2.2), 0.002, 1.0);
    ApplyReverb(out, 0.6, 0.5, 0.25);
    FadeEnds(out, 0.0, 0.4);
    return out;
}

SoundBuffer Ding(uint32_t) {
    SoundBuffer out(1, Frames(1.6), false);
    // Two strikes, the second lower and 0.25 s later.
    RenderPartials(out, {Frames(0.01), NoteFrequency(83), 1.0, 0.8, 0.0}, BellPartials(0.9), 0.001,
                   0.6);
    RenderPartials(out, {Frames(0.26), NoteFrequency(79), 1.2, 0.8, 0.0}, BellPartials(1.0), 0.001,
                   0.6);
    ApplyReverb(out, 0.4, 0.5, 0.15);
    FadeEnds(out, 0.0, 0.2);
    return out;
}

// A short knock of wood: a falling thump and a band of noise.
void WoodHit(SoundBuffer& out, double at, double level, double body, double tone,
             SoundRandom& random) {
    Biquad band;
    band.Set(Biquad::Kind::BandPass, tone, 2.0);
    double phase = 0.0;
    Paint(out, at, 0.12, [&](double t) {
        // The frequency starts at twice `body` and falls toward it: the factor is 2 at t = 0 and
        // about 1.37 after 10 ms. The phase is accumulated because the frequency changes.
        phase += 2.0 * kPi * body * (1.0 + std::exp(-t / 0.01)) / kSoundRate;
        const double thump = std::sin(phase) * std::exp(-t / 0.035);
        const double crack = band.Process(random.Signed()) * std::exp(-t / 0.02) * 1.5;
        // The 1 ms ramp keeps the start from clicking.
        return (thump + crack) * level * std::min(1.0, t / 0.001);
    });
}

SoundBuffer Door(uint32_t seed) {
    SoundRandom random(seed);
    SoundBuffer out(1, Frames(1.25), false);
    Biquad slide, rumble;
    slide.Set(Biquad::Kind::BandPass, 700.0, 1.5);
    rumble.Set(Biquad::Kind::LowPass, 150.0, 0.7);
    double rattle = 0.0;
    Paint(out, 0.0, 0.8, [&](double t) {
        // The panel shakes in its runner: small knocks at irregular short intervals.
        if (random.Uniform() < 35.0 / kSoundRate)
            rattle = 0.6 + 0.4 * random.Uniform();
        // Each knock decays by this factor per frame, a time constant of 8 ms. The trigger above
        // fires about 35 times per second on average.
        rattle *= std::exp(-1.0 / (0.008 * kSoundRate));
        // A 0.1 s fade in and a 0.08 s fade out that reaches zero at 0.8 s, just as the closing
        // knock starts.
        const double envelope = std::min(1.0, t / 0.1) * std::min(1.0, (0.8 - t) / 0.08);
        const double noise = random.Signed();
        return (slide.Process(noise) * (0.35 + rattle) + rumble.Process(noise) * 0.5) * envelope;
    });
    WoodHit(out, 0.8, 0.9, 110.0, 400.0, random);
    NormalizePeak(out, 0.8);
    FadeEnds(out, 0.002, 0.05);
    return out;
}

SoundBuffer Steps(uint32_t seed) {
    SoundRandom random(seed);
    SoundBuffer out(1, Frames(2.3), false);
    for (int i = 0; i < 5; ++i) {
        // Five steps 0.42 s apart, each jittered by up to 0.02 s. A half-level toe follows each
        // heel after 45 ms.
        const double at = 0.05 + i * 0.42 + 0.02 * random.Signed();
        const double level = 0.7 + 0.2 * random.Uniform();
        WoodHit(out, at, level, 70.0, 350.0, random);               // heel
        WoodHit(out, at + 0.045, level * 0.5, 90.0, 500.0, random); // toe
    }
    // The floorboards' own ring.
    Biquad boards;
    boards.Set(Biquad::Kind::BandPass, 220.0, 6.0);
    // The resonance is added to the dry signal rather than replacing it.
    ProcessChannels(out, [&](int, double x) { return x + boards.Process(x) * 0.8; });
    NormalizePeak(out, 0.8);
    FadeEnds(out, 0.001, 0.05);
    return out;
}

SoundBuffer Knock(uint32_t seed) {
    SoundRandom random(seed);
    SoundBuffer out(1, Frames(0.8), false);
    for (int i = 0; i < 3; ++i)
        WoodHit(out, 0.02 + i * 0.18, i == 2 ? 0.8 : 1.0, 160.0, 650.0, random);
    NormalizePeak(out, 0.8);
    FadeEnds(out, 0.001, 0.05);
    return out;
}

SoundBuffer Firework(uint32_t seed) {
    SoundRandom random(seed);
    SoundBuffer out(1, Frames(3.4), false);
    Biquad air, boom;
    double phase = 0.0;
    Paint(out, 0.0, 0.92, [&](double t) { // the launch: a rising whistle
        // Rises exponentially from 900 to 2400 Hz over 0.92 s. Halfway through it is about 1470
        // Hz.
        const double f = 900.0 * std::pow(2400.0 / 900.0, t / 0.92);
        phase += 2.0 * kPi * f / kSoundRate;
        // The band filter is retuned every frame, so its noise follows the whistle.
        air.Set(Biquad::Kind::BandPass, f, 4.0);
        const double level = (0.12 + 0.2 * t / 0.92) * std::min(1.0, (0.92 - t) / 0.02);
        return (std::sin(phase) * 0.6 + air.Process(random.Signed()) * 0.8) * level;
    });
    boom.Set(Biquad::Kind::LowPass, 180.0, 0.8);
    // Starts at 1.0 s and runs to the buffer's 3.4 s end. It mixes low-passed noise decaying over
    // 0.5 s with a 50 Hz tone decaying over 0.4 s, behind a 4 ms attack.
    Paint(out, 1.0, 2.4, [&](double t) {
        const double attack = std::min(1.0, t / 0.004);
        return (boom.Process(random.Signed()) * 2.5 * std::exp(-t / 0.5) +
                std::sin(2.0 * kPi * 50.0 * t) * 0.8 * std::exp(-t / 0.4)) *
               attack;
    });
    for (int i = 0; i < 140; ++i) { // the crackle, thinning out as the sparks die
        // A uniform draw raised to the power 1.6 bunches the sparks toward 1.25 s, and their level
        // also falls with time. The latest start is 2.85 s.
        const double at = 1.25 + 1.6 * std::pow(random.Uniform(), 1.6);
        const double level = (0.1 + 0.2 * random.Uniform()) * std::exp(-(at - 1.25) / 1.0);
        Biquad spark;
        spark.Set(Biquad::Kind::HighPass, 2000.0, 0.7);
        Paint(out, at, 0.02, [&](double t) {
            return spark.Process(random.Signed()) * level * std::exp(-t / 0.004);
        });
    }
    ApplyReverb(out, 0.75, 0.4, 0.3);
    NormalizePeak(out, 0.85);
    FadeEnds(out, 0.002, 0.3);
    return out;
}

SoundBuffer PianoChord(uint32_t seed) {
    SoundRandom random(seed);
    SoundBuffer out(1, Frames(3.3), false);
    const int chord[5] = {48, 60, 64, 67, 72};
    for (int i = 0; i < 5; ++i) {
        // Each string has drifted its own way: a few cents off, its unison wider still.
        const double cents = (random.Signed() > 0 ? 1 : -1) * (8.0 + 10.0 * random.Uniform());
        NoteSpec note{Frames(0.02 + 0.012 * i), NoteFrequency(chord[i] + cents / 100.0), 2.6, 0.6,
                      0.0};
        RenderPiano(out, note);
        // A second string 9 cents above the first, at half velocity.
        note.frequency *= std::pow(2.0, 9.0 / 1200.0);
        note.velocity *= 0.5;
        RenderPiano(out, note);
    }
    ApplyReverb(out, 0.5, 0.5, 0.25);
    NormalizePeak(out, 0.8);
    FadeEnds(out, 0.0, 0.3);
    return out;
}

SoundBuffer Page(uint32_t seed) {
    SoundRandom random(seed);
    SoundBuffer out(1, Frames(1.0), false);
    Biquad paper, flap;
    paper.Set(Biquad::Kind::BandPass, 3500.0, 0.8);
    flap.Set(Biquad::Kind::LowPass, 400.0, 0.7);
    OnePole crinkle;
    crinkle.Set(60.0);
    Paint(out, 0.0, 0.95, [&](double t) {
        // Rises over 0.15 s, holds until 0.2 s, then decays with a 0.18 s time constant.
        const double swish = std::min(1.0, t / 0.15) * std::exp(-std::max(0.0, t - 0.2) / 0.18);
        // On about 2% of frames an impulse of 8 goes into the smoother. Its bumps briefly raise
        // the paper band's level.
        const double grain = crinkle.Process(random.Uniform() < 0.02 ? 8.0 : 0.0);
        const double noise = random.Signed();
        return (paper.Process(noise) * (0.5 + grain) + flap.Process(noise) * 0.4) * swish;
    });
    NormalizePeak(out, 0.7);
    FadeEnds(out, 0.002, 0.05);
    return out;
}

SoundBuffer Phone(uint32_t) {
    SoundBuffer out(1, Frames(1.0), false);
    Biquad body;
    body.Set(Biquad::Kind::LowPass, 1200.0, 0.9);
    Paint(out, 0.0, 1.0, [&](double t) {
        // Two bursts, from 0.05 to 0.4 s and from 0.55 to 0.9 s.
        const bool on = (t > 0.05 && t < 0.4) || (t > 0.55 && t < 0.9);
        const double motor = std::sin(2.0 * kPi * 165.0 * t) > 0 ? 1.0 : -1.0;
        const double rattle = 1.0 + 0.3 * std::sin(2.0 * kPi * 31.0 * t);
        // Zeros still run through the filter between bursts, so each burst ends on the filter's
        // own tail.
        return body.Process(on ? motor * rattle : 0.0);
    });
    NormalizePeak(out, 0.7);
    FadeEnds(out, 0.002, 0.02);
    return out;
}

// Noise filtered by a band that moves with time, run twice round the loop over the same noise
// so the filters' state at the seam is the one they settle into.
void MovingNoise(SoundBuffer& out, int channel, double gain,
                 const std::function<std::pair<double, double>(double)>& centreAndLevel,
                 SoundRandom& random) {
    // The noise is drawn once for the whole buffer, so both passes filter identical input.
    const size_t frames = out.Frames();
    std::vector<double> noise(frames);
    for (double& n : noise)
        n = random.Signed();
    Biquad band;
    // Pass 0 only settles the filter's state and writes nothing. Pass 1 starts from the state left
    // at the loop's end, so output at frame 0 continues from the last frame.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < frames; ++i) {
            const auto [centre, level] = centreAndLevel(static_cast<double>(i) / kSoundRate);
            // Retuning every 16 frames keeps the sweep smooth at a lower cost.
            if (i % 16 == 0)
                band.Set(Biquad::Kind::BandPass, centre, 0.9);
            const double y = band.Process(noise[i]) * level * gain;
            if (pass == 1)
                out.AddTo(i, channel, y);
        }
    }
}

SoundBuffer Wind(uint32_t seed) {
    SoundRandom random(seed);
    constexpr double kLength = 10.0;
    SoundBuffer out(2, Frames(kLength), true);
    for (int c = 0; c < 2; ++c) {
        // The right channel's sways are phase-shifted by 1.7 rad, so the channels differ. They
        // also draw different noise from the shared random.
        const double shift = c * 1.7;
        // Every sway repeats a whole number of times per loop, so the loop joins.
        MovingNoise(
            out, c, 1.0,
            [&](double t) {
                const double w = 2.0 * kPi * t / kLength;
                // Sways of 1 and 3 cycles per loop keep the centre between 180 and 920 Hz.
                const double centre =
                    550.0 + 250.0 * std::sin(w + shift) + 120.0 * std::sin(3 * w + shift * 2);
                // Sways of 2 and 5 cycles per loop keep the level between 0.1 and 1.0.
                const double level = 0.55 + 0.3 * std::sin(2 * w + shift) + 0.15 * std::sin(5 * w);
                return std::make_pair(centre, level);
            },
            random);
        MovingNoise(
            out, c, 0.6,
            [&](double t) {
                return std::make_pair(140.0,
                                      0.7 + 0.3 * std::sin(2.0 * kPi * t / kLength * 2 + shift));
            },
            random);
    }
    // Soft wind has no hiss: the band's upper skirt is rolled off.
    std::array<Biquad, 2> soft;
    // One filter per channel, so the channels' states do not mix.
    for (auto& f : soft)
        f.Set(Biquad::Kind::LowPass, 1600.0, 0.7);
    ProcessChannels(out, [&](int c, double x) { return soft[c].Process(x); });
    ApplyReverb(out, 0.5, 0.6, 0.2);
    // There are no end fades here. MakeEffect adds them when the ambience is not looping.
    NormalizePeak(out, 0.6);
    return out;
}

SoundBuffer Insects(uint32_t seed) {
    SoundRandom random(seed);
    constexpr double kLength = 8.0;
    SoundBuffer out(2, Frames(kLength), true);
    for (int insect = 0; insect < 6; ++insect) {
        // Each insect gets its own pitch of 3800 to 5200 Hz, a pan and a level.
        const double carrier = 3800.0 + 1400.0 * random.Uniform();
        const double pan = random.Signed() * 0.8;
        const double level = 0.1 + 0.15 * random.Uniform();
        // Chirps are spaced exactly kLength / chirps apart: 12 chirps repeat every 0.667 s. The
        // random offset stays inside one spacing.
        const int chirps = 10 + random.Below(7); // a whole number of chirps per loop
        const double offset = random.Uniform() * kLength / chirps;
        for (int k = 0; k < chirps; ++k) {
            const double at = offset + k * kLength / chirps + 0.01 * random.Signed();
            for (int pulse = 0; pulse < 3; ++pulse)
                Paint(
                    out, at + pulse * 0.03, 0.018,
                    [&](double t) {
                        // A sine-squared envelope over each 18 ms pulse. There are three pulses 30
                        // ms apart per chirp.
                        const double shape = std::sin(kPi * t / 0.018);
                        return std::sin(2.0 * kPi * carrier * t) * shape * shape * level;
                    },
                    pan);
        }
    }
    // A quiet, steady 300 Hz noise bed on each channel, each drawn from fresh noise.
    MovingNoise(
        out, 0, 0.05, [](double) { return std::make_pair(300.0, 1.0); }, random);
    MovingNoise(
        out, 1, 0.05, [](double) { return std::make_pair(300.0, 1.0); }, random);
    ApplyReverb(out, 0.7, 0.5, 0.3);
    NormalizePeak(out, 0.5);
    return out;
}

// A voice in the crowd: short phrases of made-up syllables with pauses between, filling the
// loop from a random start (what runs past the end wraps round to the start).
void CrowdVoice(SoundBuffer& out, double length, SoundRandom& random) {
    VoiceProfile voice;
    // Pitch is 110 to 300 Hz. Voices below 170 Hz get formants scaled by 0.88, higher ones 1.05.
    voice.pitch = 110.0 + 190.0 * random.Uniform();
    voice.formants = voice.pitch < 170 ? 0.88 : 1.05;
    voice.syllables = 6.5 + 2.0 * random.Uniform();
    std::string text;
    // Seventy percent of the syllable rate times the length: 8 s at 7 per second gives 39.
    const int syllables = static_cast<int>(length * voice.syllables * 0.7);
    for (int i = 0; i < syllables; ++i)
        text += random.Uniform() < 0.1 ? "。" : random.Uniform() < 0.1 ? "、" : "あ";
    const auto plan = PlanLine(text, voice, random, length);
    // Starts at a random frame of the loop, with a level of 0.12 to 0.2 and a pan of up to ±0.9.
    RenderSpeech(out, Frames(random.Uniform() * length), plan, voice, random,
                 0.12 + 0.08 * random.Uniform(), random.Signed() * 0.9);
}

void Laugh(SoundBuffer& out, double length, SoundRandom& random) {
    VoiceProfile voice;
    voice.pitch = 200.0 + 120.0 * random.Uniform();
    voice.breath = 0.5;
    std::vector<Syllable> ha;
    for (int i = 0; i < 5; ++i)
        ha.push_back({0.11, 0, 0, 1.3 - 0.06 * i, 1.0 - 0.12 * i, false});
    RenderSpeech(out, Frames(random.Uniform() * length), ha, voice, random, 0.22,
                 random.Signed() * 0.7);
}

SoundBuffer Crowd(uint32_t seed) {
    SoundRandom random(seed);
    constexpr double kLength = 8.0;
    SoundBuffer out(2, Frames(kLength), true);
    // Fourteen voices and three laughs, all started at random points and placed by the shared
    // random.
    for (int i = 0; i < 14; ++i)
        CrowdVoice(out, kLength, random);
    for (int i = 0; i < 3; ++i)
        Laugh(out, kLength, random);
    // Distance: the far side of the crowd is duller.
    std::array<Biquad, 2> dull;
    for (auto& f : dull)
        f.Set(Biquad::Kind::LowPass, 2200.0, 0.7);
    ProcessChannels(out, [&](int c, double x) { return dull[c].Process(x); });
    MovingNoise(
        out, 0, 0.04, [](double) { return std::make_pair(500.0, 1.0); }, random);
    MovingNoise(
        out, 1, 0.04, [](double) { return std::make_pair(500.0, 1.0); }, random);
    ApplyReverb(out, 0.6, 0.5, 0.3);
    NormalizePeak(out, 0.6);
    return out;
}

bool HasWord(const std::string& text, std::initializer_list<const char*> words) {
    // A plain substring search, so "step" also matches "steps".
    return std::any_of(words.begin(), words.end(),
                       [&](const char* w) { return text.find(w) != std::string::npos; });
}

} // namespace

} // namespace velmor::mksample

namespace velmor::mksample {

bool IsAmbience(EffectKind kind) {
    return kind == EffectKind::Crowd || kind == EffectKind::Wind || kind == EffectKind::Insects;
}

EffectKind ChooseEffect(std::string_view name, std::string_view description, bool loop) {
    std::string text = std::string(name) + " " + std::string(description);
    // Only ASCII bytes are lowered. Bytes from 0x80 up pass through, which keeps UTF-8 words
    // intact.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return c < 0x80 ? std::tolower(c) : c; });
    // Crowd and insect words are checked before the loop flag, so a looping request with those
    // words is not turned into wind.
    if (HasWord(text, {"crowd", "murmur", "人混み", "ざわ"}))
        return EffectKind::Crowd;
    if (HasWord(text, {"insect", "cricket", "虫"}))
        return EffectKind::Insects;
    // Any other looping request becomes wind.
    if (loop || HasWord(text, {"wind", "風"}))
        return EffectKind::Wind;
    struct Match {
        std::initializer_list<const char*> words;
        EffectKind kind;
    };
    static const Match kMatches[] = {
        {{"ins02", "effect test"}, EffectKind::Ding},
        {{"chime", "チャイム"}, EffectKind::Chime},
        {{"door", "ドア", "扉"}, EffectKind::Door},
        {{"step", "足音"}, EffectKind::Steps},
        {{"knock", "ノック"}, EffectKind::Knock},
        {{"firework", "花火"}, EffectKind::Firework},
        {{"piano", "ピアノ"}, EffectKind::PianoChord},
        {{"page", "paper", "紙"}, EffectKind::Page},
        {{"phone", "vibrat", "電話", "携帯"}, EffectKind::Phone},
    };
    // The first matching entry wins. "door knock" gives Door because door is listed before knock.
    for (const Match& m : kMatches)
        if (HasWord(text, m.words))
            return m.kind;
    // Anything unmatched falls back to Ding.
    return EffectKind::Ding;
}

SoundBuffer MakeEffect(EffectKind kind, bool loop, uint32_t seed) {
    // Indexed by the enum's value, so this list must keep EffectKind's order.
    static SoundBuffer (*const kMakers[])(uint32_t) = {
        Chime, Ding, Door, Steps, Knock, Firework, PianoChord, Page, Phone, Crowd, Wind, Insects};
    SoundBuffer out = kMakers[static_cast<int>(kind)](seed);
    // An ambience used once has its loop flag cleared and is faded at both ends, with 0.5 and 1.0
    // passed to FadeEnds.
    if (IsAmbience(kind) && !loop) {
        out.loop = false;
        FadeEnds(out, 0.5, 1.0);
    }
    return out;
}

} // namespace velmor::mksample
