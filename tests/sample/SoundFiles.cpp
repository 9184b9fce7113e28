// The sample game's synthesised sounds, decoded again with libvorbisfile the way the engine
// opens them: right format and length, loops whose end runs into their start without a jump,
// the same bytes on every run, and interface waves the engine's RIFF reader accepts.
#include "SoundEffect.h"
#include "SoundMaker.h"
#include "SoundMusic.h"
#include "SoundSynth.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

using namespace velmor::mksample;

namespace {

struct Decoded {
    int channels = 0;
    long rate = 0;
    ogg_int64_t total = 0;       // ov_pcm_total
    std::vector<int16_t> frames; // interleaved
    size_t Frames() const { return channels ? frames.size() / channels : 0; }
    double At(size_t frame, int c) const { return frames[frame * channels + c] / 32768.0; }
};

// A member read as the engine's stream reader reads one: its end origin lies on the member's
// last byte, so the decoder's seek to the end lands one byte short.
struct Member {
    const std::vector<uint8_t>* bytes;
    size_t pos = 0;
};

size_t ReadMember(void* out, size_t size, size_t count, void* source) {
    auto* m = static_cast<Member*>(source);
    const size_t n = std::min(size * count, m->bytes->size() - std::min(m->pos, m->bytes->size()));
    std::memcpy(out, m->bytes->data() + m->pos, n);
    m->pos += n;
    return size ? n / size : 0;
}

int SeekMember(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Member*>(source);
    const ogg_int64_t last = static_cast<ogg_int64_t>(m->bytes->size()) - 1;
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : last;
    m->pos = static_cast<size_t>(std::clamp<ogg_int64_t>(base + offset, 0, last + 1));
    return 0;
}

long TellMember(void* source) {
    return static_cast<long>(static_cast<Member*>(source)->pos);
}

Decoded Decode(const std::vector<uint8_t>& bytes) {
    Member member{&bytes};
    OggVorbis_File file;
    const ov_callbacks callbacks{ReadMember, SeekMember, nullptr, TellMember};
    if (ov_open_callbacks(&member, &file, nullptr, 0, callbacks) != 0)
        throw std::runtime_error("not an Ogg Vorbis stream");
    Decoded d;
    const vorbis_info* info = ov_info(&file, -1);
    d.channels = info->channels;
    d.rate = info->rate;
    d.total = ov_pcm_total(&file, -1);
    char buffer[8192];
    int link = 0;
    for (long got; (got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &link)) != 0;) {
        if (got < 0)
            continue;
        const auto* s = reinterpret_cast<const int16_t*>(buffer);
        d.frames.insert(d.frames.end(), s, s + got / 2);
    }
    ov_clear(&file);
    return d;
}

// The step from a sound's last sample round to its first, and the step between neighbouring
// samples that 99 in 100 steps inside the sound stay below. A loop that joins cleanly steps no
// further at its seam than it ordinarily does; a tail cut off at the end, or a start that
// lacks it, jumps by the level of the music.
template <typename Sound>
std::pair<double, double> SeamAndUsualStep(const Sound& s, int channels, size_t frames) {
    std::vector<double> steps;
    double seam = 0.0;
    for (int c = 0; c < channels; ++c) {
        for (size_t i = 1; i < frames; ++i)
            steps.push_back(std::fabs(static_cast<double>(s.At(i, c)) - s.At(i - 1, c)));
        seam = std::max(seam, std::fabs(static_cast<double>(s.At(0, c)) - s.At(frames - 1, c)));
    }
    auto usual = steps.begin() + steps.size() * 99 / 100;
    std::nth_element(steps.begin(), usual, steps.end());
    return {seam, *usual};
}

SoundRequest Request(const char* name, const char* kind, const char* description) {
    return {name, kind, description};
}

} // namespace

TEST(SoundFiles, EveryLoopJoinsWithoutAJump) {
    std::vector<std::pair<std::string, SoundBuffer>> loops;
    for (MusicStyle style :
         {MusicStyle::Title, MusicStyle::Album, MusicStyle::Theme, MusicStyle::Bright,
          MusicStyle::Mystery, MusicStyle::Festive, MusicStyle::Sad})
        loops.emplace_back("music " + std::to_string(static_cast<int>(style)),
                           ComposeMusic(style, 7));
    for (EffectKind kind : {EffectKind::Crowd, EffectKind::Wind, EffectKind::Insects})
        loops.emplace_back("ambience " + std::to_string(static_cast<int>(kind)),
                           MakeEffect(kind, true, 7));
    for (const auto& [name, sound] : loops) {
        SCOPED_TRACE(name);
        EXPECT_EQ(sound.channels, 2);
        EXPECT_TRUE(sound.loop);
        const double seconds = static_cast<double>(sound.Frames()) / sound.rate;
        EXPECT_GE(seconds, 8.0);
        EXPECT_LE(seconds, 40.0);
        const auto [seam, usual] = SeamAndUsualStep(sound, 2, sound.Frames());
        EXPECT_LE(seam, usual);
    }
}

TEST(SoundFiles, EncodedLoopsKeepTheirLengthFormatAndSeam) {
    const struct {
        SoundRequest request;
        double shortest, longest; // seconds
        bool seam; // noise-like ambiences are coded loosely everywhere, the seam included
    } kCases[] = {
        {Request("bgm/TITLE.ogg", "bgm", "Music, title theme: gentle solo piano"), 20, 40, true},
        {Request("bgm/M04.ogg", "bgm-loop", "festive upbeat with light drums and guitar"), 20, 40,
         true},
        {Request("se/SE_WIND.ogg", "se-loop", "Effect, night wind on a rooftop"), 8, 20, false},
        {Request("se/SE_CROWD.ogg", "se-loop", "festival crowd murmur and distant laughter"), 8, 20,
         false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.request.name);
        const Decoded d = Decode(MakeSound(c.request));
        EXPECT_EQ(d.channels, 2);
        EXPECT_EQ(d.rate, 44100);
        // The declared length, found through the short end seek, is every decoded frame.
        EXPECT_EQ(d.total, static_cast<ogg_int64_t>(d.Frames()));
        EXPECT_GE(d.Frames(), c.shortest * 44100);
        EXPECT_LE(d.Frames(), c.longest * 44100);
        if (c.seam) {
            const auto [seam, usual] = SeamAndUsualStep(d, d.channels, d.Frames());
            EXPECT_LE(seam, usual);
        }
    }
}

TEST(SoundFiles, WritesThatRingPastALoopsEndAreHeardAtItsStart) {
    SoundBuffer loop(1, 1000, true);
    loop.Add(1005, 0.5);
    EXPECT_FLOAT_EQ(loop.At(5, 0), 0.5f);
    SoundBuffer once(1, 1000, false);
    once.Add(1005, 0.5);
    EXPECT_FLOAT_EQ(once.At(5, 0), 0.0f);
    // A reverb's tail after a click near the end of a loop comes round into the start.
    SoundBuffer room(1, 44100, true);
    room.At(44000, 0) = 1.0f;
    ApplyReverb(room, 0.8, 0.3, 0.5);
    double start = 0.0;
    for (size_t i = 0; i < 4000; ++i)
        start = std::max(start, std::fabs(static_cast<double>(room.At(i, 0))));
    EXPECT_GT(start, 1e-3);
}

TEST(SoundFiles, SingleEffectsAreMonoAndAsLongAsDescribed) {
    const struct {
        SoundRequest request;
        double shortest, longest;
    } kCases[] = {
        {Request("se/SE_CHIME.ogg", "se", "school chime, four tones, about 4 s"), 3.5, 5.0},
        {Request("se/SE_DOOR.ogg", "se", "sliding classroom door opening, about 1 s"), 0.8, 1.6},
        {Request("se/SE_STEP.ogg", "se", "footsteps on a wooden floor, about 2 s"), 1.5, 2.6},
        {Request("se/INS02.ogg", "se", "the settings' effect test"), 0.5, 2.0},
        {Request("se/SE_PHONE.ogg", "se", "smartphone vibration buzz"), 0.8, 1.2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.request.name);
        const Decoded d = Decode(MakeSound(c.request));
        EXPECT_EQ(d.channels, 1);
        EXPECT_EQ(d.rate, 44100);
        EXPECT_GE(d.Frames(), c.shortest * 44100);
        EXPECT_LE(d.Frames(), c.longest * 44100);
    }
}

namespace {

// The speaking pitch: the median over voiced windows of the autocorrelation's best lag.
double SpeakingPitch(const Decoded& d) {
    std::vector<double> pitches;
    constexpr size_t kWindow = 2048;
    for (size_t start = 0; start + kWindow + 800 < d.Frames(); start += kWindow) {
        double energy = 0.0;
        for (size_t i = 0; i < kWindow; ++i)
            energy += d.At(start + i, 0) * d.At(start + i, 0);
        if (energy / kWindow < 1e-3)
            continue;
        double best = 0.0;
        size_t bestLag = 0;
        for (size_t lag = 44100 / 500; lag <= 44100 / 70; ++lag) {
            double sum = 0.0;
            for (size_t i = 0; i < kWindow; ++i)
                sum += d.At(start + i, 0) * d.At(start + i + lag, 0);
            if (sum > best) {
                best = sum;
                bestLag = lag;
            }
        }
        if (bestLag)
            pitches.push_back(44100.0 / bestLag);
    }
    if (pitches.empty())
        return 0.0;
    std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2, pitches.end());
    return pitches[pitches.size() / 2];
}

// The energy of the sample-to-sample steps over the energy of the samples: higher for a
// brighter sound.
double Brightness(const Decoded& d) {
    double steps = 0.0, level = 0.0;
    for (size_t i = 1; i < d.Frames(); ++i) {
        const double step = d.At(i, 0) - d.At(i - 1, 0);
        steps += step * step;
        level += d.At(i, 0) * d.At(i, 0);
    }
    return level > 0.0 ? steps / level : 0.0;
}

} // namespace

TEST(SoundFiles, VoicesFollowTheLineAndTheSpeaker) {
    const char* line = "「……って、紗良を見なかった？リハーサルの時間なのに、どこにもいないの」";
    const Decoded high = Decode(
        MakeSound(Request("voice/T0002.ogg", "voice",
                          (std::string("bright energetic girl voice, higher: ") + line).c_str())));
    const Decoded soft = Decode(MakeSound(Request(
        "voice/S0002.ogg", "voice", (std::string("soft gentle girl voice: ") + line).c_str())));
    const Decoded low = Decode(MakeSound(Request(
        "voice/R0002.ogg", "voice", (std::string("relaxed boy voice, lower: ") + line).c_str())));
    const Decoded brief = Decode(
        MakeSound(Request("voice/S0004.ogg", "voice", "soft gentle girl voice: 「え……今から？」")));
    for (const Decoded* d : {&high, &soft, &low, &brief}) {
        EXPECT_EQ(d->channels, 1);
        EXPECT_EQ(d->rate, 44100);
    }
    EXPECT_LT(brief.Frames() * 2, soft.Frames());
    EXPECT_GT(soft.Frames(), 2 * 44100);
    EXPECT_LT(soft.Frames(), 12 * 44100);
    const double highPitch = SpeakingPitch(high), softPitch = SpeakingPitch(soft),
                 lowPitch = SpeakingPitch(low);
    EXPECT_GT(highPitch, softPitch);
    EXPECT_GT(softPitch, lowPitch * 1.4);
    EXPECT_GT(lowPitch, 80.0);
    // Heard through a door, the same speaker loses the highs: the signal's slope carries
    // less of its energy.
    const Decoded muffled = Decode(MakeSound(
        Request("voice/R0002.ogg", "voice",
                (std::string("relaxed boy voice, lower: ") + line + " Heard from behind the door.")
                    .c_str())));
    EXPECT_LT(Brightness(muffled), Brightness(low) * 0.6);
    // The settings' voice test has no quoted line; it still says something short.
    const Decoded test = Decode(MakeSound(Request("voice/V_TEST.ogg", "voice", "voice test")));
    EXPECT_GT(test.Frames(), 44100 / 2);
    EXPECT_LT(test.Frames(), 5 * 44100);
}

TEST(SoundFiles, EncodingTwiceGivesTheSameBytes) {
    for (const SoundRequest& r : {Request("bgm/M02.ogg", "bgm", "night school, mysterious"),
                                  Request("voice/S0001.ogg", "voice", "soft: 「あ……湊くん」"),
                                  Request("se/SE_FW.ogg", "se", "firework")}) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(MakeSound(r), MakeSound(r));
    }
}

TEST(SoundFiles, UnknownKindsAndWaveNamesAreRefused) {
    EXPECT_THROW(MakeSound(Request("bgm/X.ogg", "music", "")), std::invalid_argument);
    EXPECT_THROW(MakeSystemWave("OTHER.WAV"), std::invalid_argument);
}

namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

} // namespace

TEST(SoundFiles, SystemWavesAreSixteenBitPcmTheEngineCanParse) {
    for (const char* name : {"SUBMIT.WAV", "cancel.wav"}) {
        SCOPED_TRACE(name);
        const auto wave = MakeSystemWave(name);
        ASSERT_GE(wave.size(), 44u);
        EXPECT_EQ(std::string(wave.begin(), wave.begin() + 4), "RIFF");
        EXPECT_EQ(U32(wave, 4), wave.size() - 8);
        EXPECT_EQ(std::string(wave.begin() + 8, wave.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(U32(wave, 16), 16u);
        EXPECT_EQ(wave[20] | wave[21] << 8, 1); // PCM
        EXPECT_EQ(wave[22] | wave[23] << 8, 1); // mono
        EXPECT_EQ(U32(wave, 24), 44100u);
        EXPECT_EQ(U32(wave, 28), 88200u);        // bytes a second
        EXPECT_EQ(wave[32] | wave[33] << 8, 2);  // block alignment
        EXPECT_EQ(wave[34] | wave[35] << 8, 16); // bits
        EXPECT_EQ(std::string(wave.begin() + 36, wave.begin() + 40), "data");
        EXPECT_EQ(U32(wave, 40), wave.size() - 44);
        EXPECT_GT(wave.size() - 44, 44100u / 20 * 2); // at least 50 ms of sound
        EXPECT_NE(std::count(wave.begin() + 44, wave.end(), 0),
                  static_cast<long>(wave.size() - 44));
    }
    EXPECT_NE(MakeSystemWave("SUBMIT.WAV"), MakeSystemWave("CANCEL.WAV"));
}
