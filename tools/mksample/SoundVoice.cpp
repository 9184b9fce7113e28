/*
 * Turns a line of text into speech-like sound in two stages that share one SoundRandom. PlanLine
 * walks the line's UTF-8 code points into a list of syllables and pauses, shapes each phrase's
 * pitch at its closing punctuation and trims the list to a length limit. RenderSpeech then feeds
 * the list in order to a Speaker, which builds every sample from a sawtooth pulse plus breath
 * noise sent through three band-pass formants. Pitch, gain and formants glide through one-pole
 * smoothers while the Speaker's clock runs on across syllables, so transitions stay smooth.
 * Because planning and rendering draw from one seeded stream in a fixed order, SpeakLine gives the
 * same samples for the same line, voice and seed.
 */
#include "SoundVoice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>

namespace velmor::mksample {

namespace {

// Formant frequencies (Hz) of the five vowels, and of a hummed nasal.
constexpr std::array<std::array<double, 3>, 5> kVowels = {{
    {800, 1300, 2600}, // a
    {320, 2500, 3200}, // i
    {360, 1400, 2500}, // u
    {500, 2000, 2800}, // e
    {480, 900, 2600},  // o
}};
// Replaces the vowel's formants for the first 45 ms of a nasal syllable; kVowels is indexed by
// Syllable::vowel in a i u e o order.
constexpr std::array<double, 3> kNasal = {280, 1100, 2400};
constexpr std::array<double, 3> kFormantGain = {1.0, 0.7, 0.35};
// The bandwidth in Hz of each formant: UpdateFormants divides the frequency by it to get the
// filter's Q, so 800 Hz / 90 gives Q ≈ 8.9.
constexpr std::array<double, 3> kFormantWidth = {90, 120, 180};

// The next code point of UTF-8 text; malformed bytes count as one character each.
char32_t NextCodePoint(std::string_view text, size_t& pos) {
    // Requires pos < text.size(). The lead byte's high bits give the number of continuation bytes;
    // a stray continuation byte counts as a one-byte character and is returned as its own value.
    const unsigned char lead = static_cast<unsigned char>(text[pos++]);
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? lead & 0x07 : extra == 2 ? lead & 0x0F : extra ? lead & 0x1F : lead;
    for (; extra > 0 && pos < text.size(); --extra) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        // A truncated sequence stops at the first non-continuation byte and leaves pos on it, so
        // that byte is read as the next character.
        if ((c & 0xC0) != 0x80)
            break;
        cp = (cp << 6) | (c & 0x3F);
        ++pos;
    }
    return cp;
}

std::set<std::string> AsciiWords(std::string_view text) {
    std::set<std::string> words;
    std::string word;
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Only ASCII letters form words, and they are lowercased. Any other byte, including each
        // byte of a multibyte character, ends the current word, and the set drops duplicates.
        if (c < 0x80 && std::isalpha(c)) {
            word += static_cast<char>(std::tolower(c));
        } else if (!word.empty()) {
            words.insert(word);
            word.clear();
        }
    }
    if (!word.empty())
        words.insert(word);
    return words;
}

bool IsPause(char32_t c) {
    return std::u32string_view(U"、，,。．.！!？?…‥\n").find(c) != std::u32string_view::npos;
}

bool IsSkipped(char32_t c) {
    // Spaces, brackets and quotation marks are not spoken; small kana join the syllable
    // before them.
    return c == U' ' || c == U'\u3000' ||
           std::u32string_view(U"「」『』（）()“”〜～ぁぃぅぇぉゃゅょァィゥェォャュョ").find(c) !=
               std::u32string_view::npos;
}

bool IsKanji(char32_t c) {
    return c >= 0x4E00 && c <= 0x9FFF;
}

int ChooseVowel(SoundRandom& random) {
    // The weights sum to 1 and are walked cumulatively. For example, u = 0.5 passes a (0.28) and i
    // (0.2), leaves 0.02 < 0.18, and picks u. The fallback 0 covers rounding at the top.
    static constexpr double kWeights[5] = {0.28, 0.2, 0.18, 0.14, 0.2};
    double u = random.Uniform();
    for (int v = 0; v < 5; ++v) {
        if (u < kWeights[v])
            return v;
        u -= kWeights[v];
    }
    return 0;
}

Syllable MakeSyllable(const VoiceProfile& voice, SoundRandom& random) {
    Syllable s;
    // The length spans 0.85 … 1.15 syllable periods, which is 113 to 153 ms at 7.5 syllables a
    // second. The three draws come in a fixed order: length, vowel, consonant.
    s.length = (0.85 + 0.3 * random.Uniform()) / voice.syllables;
    s.vowel = ChooseVowel(random);
    const double u = random.Uniform();
    // Gives 25% no consonant, 30% plosive, 20% fricative and 25% nasal.
    s.consonant = u < 0.25 ? 0 : u < 0.55 ? 1 : u < 0.75 ? 2 : 3;
    return s;
}

// Gives a phrase its melody: a low first syllable, a high plateau up to the accent, then a
// fall towards the phrase's end; a question rises at its end, an exclamation is lifted.
void ShapePhrase(std::vector<Syllable>& line, size_t first, char32_t end, const VoiceProfile& voice,
                 SoundRandom& random) {
    // The phrase is every entry from `first` to the end of the line. An empty phrase, as after a
    // final punctuation mark, is left alone.
    const size_t n = line.size() - first;
    if (n == 0)
        return;
    // The accent falls on an index from 1 to n−1, and on 1 when n is 1 or 2. Every syllable after
    // the accent drops a further 8%.
    const size_t accent = 1 + random.Below(static_cast<int>(std::max<size_t>(n, 2)) - 1);
    const bool question = end == U'？' || end == U'?';
    const bool exclaim = end == U'！' || end == U'!';
    for (size_t k = 0; k < n; ++k) {
        Syllable& s = line[first + k];
        // A straight fall from 1.12 to 0.90 across the phrase: with n = 5, k = 2 gives 1.12 −
        // 0.22·2/4 = 1.01.
        double pitch = 1.12 - 0.22 * k / std::max<double>(1.0, n - 1);
        if (k == 0 && n > 1)
            pitch *= 0.93;
        if (k > accent)
            pitch *= 0.92;
        pitch *= 1.0 + voice.liveliness * 0.15 * random.Signed();
        // The last syllable of a question is raised 35% and the one before it 12%.
        if (question && k + 2 >= n)
            pitch *= k + 1 == n ? 1.35 : 1.12;
        if (exclaim) {
            pitch *= 1.08;
            s.level = 1.15;
        }
        s.pitch = pitch;
    }
}

// Trailing pauses are dropped first, so they are neither counted nor kept. An over-long line is
// sped up by at most 30%, and whatever still does not fit is cut a whole syllable at a time. With
// longest 12, a 15 s line is scaled by 0.8, while a 20 s line shrinks to 14 s and then loses its
// last 2 s. Cutting can leave a pause at the end, hence the second trim.
void FitLength(std::vector<Syllable>& line, double longest) {
    while (!line.empty() && line.back().pause)
        line.pop_back();
    double total = 0.0;
    for (const Syllable& s : line)
        total += s.length;
    if (total > longest) {
        const double scale = std::max(0.7, longest / total);
        for (Syllable& s : line)
            s.length *= scale;
    }
    total = 0.0;
    size_t keep = 0;
    while (keep < line.size() && total + line[keep].length <= longest)
        total += line[keep++].length;
    line.resize(keep);
    while (!line.empty() && line.back().pause)
        line.pop_back();
}

using WordTest = std::function<bool(std::initializer_list<const char*>)>;

VoiceProfile ChooseSpeaker(std::string_view name, std::string_view description,
                           const WordTest& has) {
    // The fields follow VoiceProfile's order: pitch, formants, syllables a second, liveliness,
    // breath.
    static const VoiceProfile kLow{125, 0.86, 7.0, 0.18, 0.12};
    static const VoiceProfile kHigh{285, 1.1, 8.5, 0.3, 0.1};
    static const VoiceProfile kSoft{225, 1.05, 6.5, 0.14, 0.28};
    static const VoiceProfile kWoman{190, 0.98, 7.2, 0.2, 0.18};
    // The tests run in order, so a description with both low and high words gets the low voice.
    // The kanji test searches the raw text because AsciiWords keeps only ASCII letters.
    if (has({"boy", "male", "man", "lower", "deep"}) ||
        description.find("男") != std::string_view::npos)
        return kLow;
    if (has({"higher", "energetic", "bright", "high"}))
        return kHigh;
    if (has({"soft", "gentle", "calm", "quiet"}))
        return kSoft;
    // No words to go by: the speaker follows the file name's first letter.
    const size_t slash = name.find_last_of('/');
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    static const VoiceProfile* const kByLetter[4] = {&kHigh, &kSoft, &kLow, &kWoman};
    const unsigned char letter = file.empty() ? 0 : static_cast<unsigned char>(file[0]);
    // Takes the upper-cased first byte of the file name modulo 4: 'A' (65) gives 1, the soft
    // voice, and an empty name gives 0, the high voice.
    return *kByLetter[std::toupper(letter) % 4];
}

} // namespace

VoiceProfile ChooseVoice(std::string_view name, std::string_view description) {
    const auto words = AsciiWords(description);
    const WordTest has = [&](std::initializer_list<const char*> list) {
        return std::any_of(list.begin(), list.end(), [&](const char* w) { return words.count(w); });
    };
    VoiceProfile voice = ChooseSpeaker(name, description, has);
    // Muffling is decided after the speaker is chosen, so any speaker can be muffled.
    voice.muffled = has({"behind", "distant", "distance", "muffled", "far"});
    return voice;
}

std::string_view SpokenLine(std::string_view description) {
    const size_t open = description.find("「");
    if (open == std::string_view::npos)
        return description;
    // The opening bracket is several UTF-8 bytes long, so start skips its full length. Without a
    // closing bracket the rest of the text is returned, and an empty pair gives an empty line.
    const size_t start = open + std::string_view("「").size();
    const size_t close = description.find("」", start);
    return description.substr(start, close == std::string_view::npos ? std::string_view::npos
                                                                     : close - start);
}

std::vector<Syllable> PlanLine(std::string_view line, const VoiceProfile& voice,
                               SoundRandom& random, double longest) {
    std::vector<Syllable> out;
    size_t phrase = 0;
    for (size_t pos = 0; pos < line.size();) {
        const char32_t c = NextCodePoint(line, pos);
        if (IsPause(c)) {
            ShapePhrase(out, phrase, c, voice, random);
            const bool comma = c == U'、' || c == U'，' || c == U',';
            // Commas rest 0.16 s, the two ellipsis marks 0.3 s and other marks 0.28 s. A mark
            // right after a pause only lengthens that pause by half its rest, so "？！" gives 0.28 +
            // 0.14 s. A new rest is a silent entry at level 0.
            const double rest = comma ? 0.16 : c == U'…' || c == U'‥' ? 0.3 : 0.28;
            if (!out.empty() && out.back().pause)
                out.back().length += rest * 0.5;
            else
                out.push_back({rest, 0, 0, 1.0, 0.0, true});
            // The next phrase starts after this pause.
            phrase = out.size();
        } else if (c == U'ー' || c == U'－') {
            // A long-vowel mark stretches the previous voiced syllable by 0.1 s; at the start of
            // the line or after a pause it is ignored.
            if (!out.empty() && !out.back().pause)
                out.back().length += 0.1;
        } else if (c == U'っ' || c == U'ッ') {
            // A small tsu becomes a 60 ms silence inside the phrase.
            out.push_back({0.06, 0, 0, 1.0, 0.0, true});
        } else if (!IsSkipped(c)) {
            out.push_back(MakeSyllable(voice, random));
            // A character in the CJK block from U+4E00 to U+9FFF gets two syllables; every other
            // character that is not skipped gets one.
            if (IsKanji(c))
                out.push_back(MakeSyllable(voice, random));
        }
    }
    // The last phrase is shaped as a statement. If the line ended on punctuation, this phrase is
    // empty and nothing changes.
    ShapePhrase(out, phrase, U'。', voice, random);
    FitLength(out, longest);
    return out;
}

namespace {

// The running state of one speaker: pitch and formants glide from syllable to syllable.
class Speaker {
public:
    // Holds references to the profile and the random source, so both must outlive it. Pitch glides
    // more slowly (14 Hz) than gain (45 Hz), and the 1500 Hz tilt low-pass darkens the raw pulse.
    Speaker(const VoiceProfile& voice, SoundRandom& random) : m_voice(voice), m_random(random) {
        m_pitchGlide.Set(14.0);
        m_gainGlide.Set(45.0);
        m_tilt.Set(1500.0);
        for (auto& glide : m_formantGlide)
            glide.Set(30.0);
        m_hiss.Set(Biquad::Kind::HighPass, 4200.0, 0.8);
        m_burst.Set(Biquad::Kind::BandPass, 2500.0, 1.5);
    }

    // Renders one syllable of `frames` frames; `last` lets its end fall to silence.
    void Syllable(SoundBuffer& out, size_t start, const mksample::Syllable& s, bool last,
                  double level, double pan) {
        // The frame count is truncated the same way RenderSpeech advances its position, so
        // syllables abut with no gap or overlap. m_clock keeps counting across syllables, so
        // vibrato and the formant update cadence run on without a reset.
        const size_t frames = static_cast<size_t>(s.length * out.rate);
        for (size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / out.rate;
            out.Add(start + i, Sample(s, t, last) * level, pan);
            ++m_clock;
        }
    }

private:
    double Sample(const mksample::Syllable& s, double t, bool last) {
        // Consonant phases: a closed plosive, a hissed fricative, a hummed nasal.
        const bool closed = s.consonant == 1 && t < 0.012;
        const bool burst = s.consonant == 1 && t >= 0.012 && t < 0.024;
        const bool hiss = s.consonant == 2 && t < 0.06;
        const bool nasal = s.consonant == 3 && t < 0.045;
        const bool ending = last && t > s.length - 0.04;
        // The gain is silent while a plosive is closed, during a fricative's hiss, and in the last
        // 40 ms before a pause or the end of the line; a nasal onset is hummed at 0.55. The gain
        // glide turns these steps into ramps, so the gates do not click.
        double gain = s.pause || closed || hiss || ending ? 0.0 : (nasal ? 0.55 : 1.0) * s.level;
        gain = m_gainGlide.Process(gain);
        const auto& target = nasal ? kNasal : kVowels[s.vowel];
        // The formants are retuned every 32 frames rather than on every sample.
        if (m_clock % 32 == 0)
            UpdateFormants(target);
        const double seconds = static_cast<double>(m_clock) / kSoundRate;
        const double vibrato = 1.0 + 0.006 * std::sin(2.0 * kPi * 5.5 * seconds);
        // During a pause the pitch target stays at the last voiced pitch, so the pitch holds
        // across the rest instead of jumping. Before any voiced syllable that pitch is 1.0, the
        // profile's own pitch.
        const double f0 =
            m_pitchGlide.Process(m_voice.pitch * (s.pause ? m_lastPitch : s.pitch)) * vibrato;
        if (!s.pause)
            m_lastPitch = s.pitch;
        const double dt = f0 / kSoundRate;
        // The negated saw steps upward once per period, and the phase is wrapped back into [0, 1).
        const double pulse = -SawBlep(m_phase, dt);
        m_phase += dt;
        m_phase -= std::floor(m_phase);
        // One noise value is drawn for every sample, voiced or not, so the stream's position
        // depends only on the number of frames rendered.
        const double noise = m_random.Signed();
        const double source = m_tilt.Process(pulse) * gain + noise * m_voice.breath * gain * 0.3;
        double y = 0.0;
        for (int k = 0; k < 3; ++k)
            y += kFormantGain[k] * m_formant[k].Process(source);
        // The hiss fades in over its first 20 ms.
        if (hiss)
            y += m_hiss.Process(noise) * 0.12 * std::min(1.0, t / 0.02);
        if (burst)
            y += m_burst.Process(noise) * 0.3;
        return y;
    }

    void UpdateFormants(const std::array<double, 3>& target) {
        for (int k = 0; k < 3; ++k) {
            // The glide runs once per 32 frames, so it is stepped 32 times here.
            double f = 0.0;
            for (int n = 0; n < 32; ++n)
                f = m_formantGlide[k].Process(target[k] * m_voice.formants);
            // Setting Q to f / width keeps each formant's bandwidth near its width in Hz, whatever
            // the vowel.
            m_formant[k].Set(Biquad::Kind::BandPass, f, f / kFormantWidth[k]);
        }
    }

    const VoiceProfile& m_voice;
    SoundRandom& m_random;
    OnePole m_pitchGlide, m_gainGlide, m_tilt;
    std::array<OnePole, 3> m_formantGlide;
    std::array<Biquad, 3> m_formant;
    Biquad m_hiss, m_burst;
    double m_phase = 0.0, m_lastPitch = 1.0;
    size_t m_clock = 0;
};

} // namespace

size_t RenderSpeech(SoundBuffer& out, size_t start, const std::vector<Syllable>& syllables,
                    const VoiceProfile& voice, SoundRandom& random, double level, double pan) {
    Speaker speaker(voice, random);
    size_t frame = start;
    for (size_t i = 0; i < syllables.size(); ++i) {
        // A syllable counts as last when the line ends or a pause follows, so its tail falls
        // silent before the rest.
        const bool last = i + 1 == syllables.size() || syllables[i + 1].pause;
        speaker.Syllable(out, frame, syllables[i], last, level, pan);
        frame += static_cast<size_t>(syllables[i].length * out.rate);
    }
    // Returns the sum of the truncated lengths, which can be a few frames short of the planned
    // seconds.
    return frame - start;
}

SoundBuffer SpeakLine(std::string_view line, const VoiceProfile& voice, uint32_t seed) {
    SoundRandom random(seed);
    // Long lines are spoken a little faster and stop at twelve seconds.
    const auto syllables = PlanLine(line, voice, random, 12.0);
    double seconds = 0.0;
    for (const Syllable& s : syllables)
        seconds += s.length;
    constexpr double kBefore = 0.06, kAfter = 0.2;
    // Makes room for 60 ms of lead-in, the planned syllables and a 200 ms tail for the reverb,
    // plus one frame against truncation. The buffer is one-shot, so each filter runs a single
    // pass.
    SoundBuffer buffer(1, static_cast<size_t>((kBefore + seconds + kAfter) * kSoundRate) + 1,
                       false);
    RenderSpeech(buffer, static_cast<size_t>(kBefore * kSoundRate), syllables, voice, random, 1.0,
                 0.0);
    if (voice.muffled) {
        // Through a door: the highs are lost and the room behind it rings.
        Biquad dull;
        dull.Set(Biquad::Kind::LowPass, 1100.0, 0.7);
        // The muffled voice is low-passed at 1100 Hz, then put through a bigger, wetter room (size
        // 0.6, mix 0.3) than the near voice's room (0.2, 0.08).
        ProcessChannels(buffer, [&](int, double x) { return dull.Process(x); });
        ApplyReverb(buffer, 0.6, 0.5, 0.3);
    } else {
        ApplyReverb(buffer, 0.2, 0.7, 0.08);
    }
    // Sets the peak to 0.7, then applies a 5 ms fade-in and a 30 ms fade-out, which leave the
    // first and last frames at exactly zero.
    NormalizePeak(buffer, 0.7);
    FadeEnds(buffer, 0.005, 0.03);
    return buffer;
}

} // namespace velmor::mksample
