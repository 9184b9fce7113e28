#include "SoundMaker.h"

#include "SoundEffect.h"
#include "SoundEncoder.h"
#include "SoundMusic.h"
#include "SoundVoice.h"

#include "lib/Text.h"

#include <cmath>
#include <stdexcept>

namespace velmor::mksample {

namespace {

// Vorbis quality 0.3 (about 100 kbit/s for stereo music) keeps the whole sound archive at a
// few megabytes while music still sounds clean.
constexpr float kQuality = 0.3f;

// The file name without its folder and extension: "bgm/M01.ogg" gives "M01".
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

SoundBuffer Synthesise(const SoundRequest& request, const std::string& base) {
    const uint32_t seed = HashName(base);
    if (request.kind == "bgm" || request.kind == "bgm-loop")
        return ComposeMusic(ChooseMusicStyle(base, request.description), seed);
    if (request.kind == "voice")
        return SpeakLine(SpokenLine(request.description),
                         ChooseVoice(request.name, request.description), seed);
    if (request.kind == "se" || request.kind == "se-loop") {
        const bool loop = request.kind == "se-loop";
        return MakeEffect(ChooseEffect(base, request.description, loop), loop, seed);
    }
    throw std::invalid_argument("unknown sound kind \"" + request.kind + "\" for " + request.name);
}

// A short blip whose pitch falls from `from` to `to` Hz.
SoundBuffer Blip(double from, double to, double seconds) {
    SoundBuffer out(1, static_cast<size_t>(seconds * kSoundRate), false);
    double phase = 0.0;
    for (size_t i = 0; i < out.Frames(); ++i) {
        const double t = static_cast<double>(i) / kSoundRate;
        const double f = to + (from - to) * std::exp(-t / (seconds * 0.3));
        phase += 2.0 * kPi * f / kSoundRate;
        const double tone = std::sin(phase) + 0.2 * std::sin(2.0 * phase);
        out.At(i, 0) = static_cast<float>(tone * std::exp(-t / (seconds * 0.25)));
    }
    NormalizePeak(out, 0.5);
    FadeEnds(out, 0.002, 0.01);
    return out;
}

} // namespace

std::vector<uint8_t> MakeSound(const SoundRequest& request) {
    const std::string base = BaseName(request.name);
    const SoundBuffer sound = Synthesise(request, base);
    // Each file gets its own fixed stream serial, taken from its name.
    const int serial = static_cast<int>(HashName(base) & 0x7FFFFFFF);
    return EncodeOggVorbis(sound, kQuality, serial);
}

std::vector<uint8_t> MakeSystemWave(const std::string& name) {
    if (EqualsIgnoreAsciiCase(name, "SUBMIT.WAV"))
        return EncodeWave(Blip(1760.0, 1320.0, 0.09));
    if (EqualsIgnoreAsciiCase(name, "CANCEL.WAV"))
        return EncodeWave(Blip(660.0, 440.0, 0.14));
    throw std::invalid_argument("no system wave is called " + name);
}

} // namespace velmor::mksample
