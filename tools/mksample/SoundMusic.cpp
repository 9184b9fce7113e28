/*
 * Turns a music style into a finished stereo piece. ChooseMusicStyle matches words from the asset
 * line, and ComposeMusic hands the style to one composer. Each composer builds a SoundScore with
 * its own tempo, key and bar count. It renders melody, accompaniment and drums into the score's
 * tonal and drum buffers through the shared helpers here, then calls Finish, which adds reverb and
 * mixes the two. Title, Album, Theme and Sad parse the written melodies here and ignore the seed.
 * Bright, Mystery and Festive make their melodies with MakeMelody and draw every random choice
 * from one SoundRandom built from `seed`.
 */
#include "SoundMusic.h"

#include "SoundMelody.h"
#include "SoundScore.h"

#include <algorithm>
#include <string>

namespace velmor::mksample {

namespace {

// "Hoshiakari", written in C: the verse over C G Am Em F C Dm G, the refrain over
// F G Em Am Dm C F G. Both end on the dominant, which leads back into the first bar.
constexpr const char* kHoshiakariVerse =
    "G4:2 C5:2 E5:3 D5:1 | D5:2 B4:2 G4:4 | A4:2 C5:2 E5:2 A5:2 | G5:3 E5:1 B4:4 | "
    "A4:2 C5:2 F5:3 E5:1 | C5:2 E5:2 G5:4 | F5:2 E5:2 D5:2 A4:2 | B4:3 C5:1 D5:4";
// Each token is a note name and a length in eighths, and every bar sums to eight, like the verse.
// ComposeTheme joins the two into 128 eighths for its sixteen bars.
constexpr const char* kHoshiakariRefrain =
    "A5:3 G5:1 F5:2 E5:2 | D5:2 E5:2 F5:2 G5:2 | G5:2 E5:2 B4:2 E5:2 | C6:4 B5:2 A5:2 | "
    "F5:3 E5:1 D5:2 F5:2 | E5:2 G5:2 C6:4 | A5:2 G5:2 F5:2 D5:2 | D5:6 B4:2";
// The lonely tune, in A minor over Am F C G Am Dm Am E.
constexpr const char* kLonely = "E5:4 C5:2 B4:2 | A4:6 C5:2 | G4:4 E5:2 D5:2 | D5:6 B4:2 | "
                                "C5:4 E5:2 A5:2 | F5:4 E5:2 D5:2 | C5:3 B4:1 A4:4 | G#4:4 B4:4";

// Chord tones in semitones above the chord's root.
const std::vector<int> kMajor{0, 4, 7}, kMinor{0, 3, 7};

// Each pair holds a root in semitones above the score's key and whether the chord is minor: in C,
// {9, 1} is A minor.
std::vector<Chord> Chords(std::initializer_list<std::pair<int, bool>> roots) {
    std::vector<Chord> chords;
    for (auto [root, minor] : roots)
        chords.push_back({root, minor ? kMinor : kMajor});
    return chords;
}

std::vector<Chord> VerseChords() {
    return Chords({{0, 0}, {7, 0}, {9, 1}, {4, 1}, {5, 0}, {0, 0}, {2, 1}, {7, 0}});
}
std::vector<Chord> RefrainChords() {
    return Chords({{5, 0}, {7, 0}, {4, 1}, {9, 1}, {2, 1}, {0, 0}, {5, 0}, {7, 0}});
}

// The chord's root in the bass register, between C2 and B2.
int BassRoot(const SoundScore& score, const Chord& chord) {
    // Starts two octaves below the chord and folds it into MIDI 36…47. In ComposeTitle's key of
    // 62, a chord on 7 gives 62 + 7 − 24 = 45, already in range.
    int root = score.Key() + chord.root - 24;
    while (root > 47)
        root -= 12;
    while (root < 36)
        root += 12;
    return root;
}

// `render` receives the tonal buffer and a NoteSpec, so any instrument with that shape fits. Each
// note lasts 95 % of its written length so that repeated notes stay apart.
template <typename Render>
void PlayMelody(SoundScore& score, const std::vector<MelodyNote>& melody, double pan,
                Render&& render) {
    for (const MelodyNote& n : melody)
        render(score.Tonal(), score.Note(n.beat, n.length * 0.95, n.pitch, n.velocity, pan));
}

// A left hand rolling through the chord in eighth notes, the pedal half down.
void BrokenChords(SoundScore& score, const std::vector<Chord>& chords, double velocity) {
    for (int bar = 0; bar < score.Bars(); ++bar) {
        const Chord& chord = chords[bar % chords.size()];
        // The third is the chord's second tone, 4 for major or 3 for minor, so the pattern carries
        // the chord's quality.
        const int r = BassRoot(score, chord), third = chord.tones[1];
        // Root, fifth, octave, tenth, the fifth above the octave, then back down, one per eighth.
        const int pattern[8] = {r,      r + 7,          r + 12, r + 12 + third,
                                r + 19, r + 12 + third, r + 12, r + 7};
        // Bars are taken as four beats. Each note rings for 1.5 beats, longer than its eighth, so
        // neighbours overlap. The downbeat is accented to 1.25 and off-beats are softened to 0.85.
        for (int i = 0; i < 8; ++i) {
            const double accent = i == 0 ? 1.25 : (i % 2 ? 0.85 : 1.0);
            RenderPiano(score.Tonal(),
                        score.Note(bar * 4 + i * 0.5, 1.5, pattern[i], velocity * accent, -0.2));
        }
    }
}

void PadChords(SoundScore& score, const std::vector<Chord>& chords, int lowest, int count,
               double velocity) {
    for (int bar = 0; bar < score.Bars(); ++bar) {
        // One pad note per voice, held for the whole bar, with even voices panned left and odd
        // ones right.
        const auto notes = score.Voicing(chords[bar % chords.size()], lowest, count);
        for (size_t i = 0; i < notes.size(); ++i)
            RenderPad(score.Tonal(), score.Note(bar * score.BeatsPerBar(), score.BeatsPerBar(),
                                                notes[i], velocity, i % 2 ? 0.4 : -0.4));
    }
}

SoundBuffer ComposeTitle() {
    // The arguments are tempo, beats per bar, bars and key: 72 bpm, 4/4, eight bars, key 62 (D4).
    // The melody is written in C, so it is transposed up 2 to match.
    SoundScore score(72, 4, 8, 62);
    PlayMelody(score, ParseMelody(kHoshiakariVerse, score, 2, 0.72), 0.1, RenderPiano);
    BrokenChords(score, VerseChords(), 0.3);
    return score.Finish(0.7, 0.3);
}

SoundBuffer ComposeAlbum() {
    // Key 65 with a transpose of 17, an octave plus five semitones, moves the C melody to F an
    // octave higher.
    SoundScore score(63, 4, 8, 65);
    const auto chords = VerseChords();
    PlayMelody(score, ParseMelody(kHoshiakariVerse, score, 17, 0.55), 0.15, RenderMusicBox);
    for (int bar = 0; bar < score.Bars(); ++bar) {
        // Indexing chords[bar] directly needs one chord for each of the eight bars.
        const Chord& chord = chords[bar];
        const auto notes = score.Voicing(chord, 65, 3);
        // Plays the three voicing notes on the four beats in the order 0, 1, 2, 1.
        for (int beat = 0; beat < 4; ++beat)
            RenderMusicBox(score.Tonal(),
                           score.Note(bar * 4 + beat, 1, notes[beat == 3 ? 1 : beat], 0.2, -0.25));
        // The bass sounds an octave above BassRoot and is held for almost the whole bar.
        RenderBass(score.Tonal(), score.Note(bar * 4, 3.8, BassRoot(score, chord) + 12, 0.3, 0));
    }
    PadChords(score, chords, 53, 3, 0.09);
    return score.Finish(0.8, 0.35);
}

SoundBuffer ComposeTheme() {
    SoundScore score(98, 4, 16, 63);
    // The refrain starts at bar 8, which is beat 32.
    const std::string tune = std::string(kHoshiakariVerse) + " | " + kHoshiakariRefrain;
    const auto melody = ParseMelody(tune, score, 3, 0.78);
    PlayMelody(score, melody, 0.1, RenderPiano);
    auto chords = VerseChords();
    for (const Chord& c : RefrainChords())
        chords.push_back(c);
    BrokenChords(score, chords, 0.26);
    PadChords(score, chords, 55, 3, 0.1);
    // In the refrain the strings sing the tune an octave below the piano.
    for (const MelodyNote& n : melody)
        if (n.beat >= 32)
            RenderPad(score.Tonal(), score.Note(n.beat, n.length, n.pitch - 12, 0.12, -0.1));
    // Two root half notes per bar, each held 1.9 beats so they just part.
    for (int bar = 0; bar < score.Bars(); ++bar)
        for (int half = 0; half < 2; ++half)
            RenderBass(score.Tonal(),
                       score.Note(bar * 4 + half * 2, 1.9, BassRoot(score, chords[bar]), 0.3, 0));
    return score.Finish(0.75, 0.3);
}

SoundBuffer ComposeSad() {
    SoundScore score(63, 4, 8, 57);
    // The last chord is major (E over key 57), so the G# in the tune's final bar fits it.
    const auto chords = Chords({{0, 1}, {8, 0}, {3, 0}, {10, 0}, {0, 1}, {5, 1}, {0, 1}, {7, 0}});
    PlayMelody(score, ParseMelody(kLonely, score, 0, 0.7), 0.1, RenderPiano);
    for (int bar = 0; bar < score.Bars(); ++bar) {
        const int r = BassRoot(score, chords[bar]), third = chords[bar].tones[1];
        // The root is held for four beats from the downbeat. The fifth, tenth and fifth follow,
        // each held 1.5 beats and played softer.
        const int pattern[4] = {r, r + 7, r + 12 + third, r + 7};
        for (int beat = 0; beat < 4; ++beat)
            RenderPiano(score.Tonal(), score.Note(bar * 4 + beat, beat ? 1.5 : 4, pattern[beat],
                                                  beat ? 0.22 : 0.32, -0.2));
    }
    return score.Finish(0.85, 0.4);
}

// A walking bass: root, a fifth pickup, root and octave.
void WalkingBass(SoundScore& score, const std::vector<Chord>& chords, double velocity) {
    // Each step gives a start in beats within the bar, a hold in beats, an interval above the bass
    // root, and an accent scaling the velocity.
    static constexpr struct {
        double beat, length;
        int interval;
        double accent;
    } kSteps[] = {{0, 1.4, 0, 1.0}, {1.5, 0.45, 7, 0.7}, {2, 0.9, 0, 0.9}, {3, 0.9, 12, 0.7}};
    for (int bar = 0; bar < score.Bars(); ++bar) {
        const int r = BassRoot(score, chords[bar % chords.size()]);
        for (const auto& step : kSteps)
            RenderBass(score.Tonal(), score.Note(bar * 4 + step.beat, step.length,
                                                 r + step.interval, velocity * step.accent, 0));
    }
}

// Kick on the given beats of every bar, a shaker on every eighth and a rim on beats 2 and 4.
void SmallKit(SoundScore& score, std::initializer_list<double> kicks, double level,
              SoundRandom& random) {
    // Bars are taken as four beats. Rim beats 1.0 and 3.0 count from zero, so they land on the
    // second and fourth beats. Off-beat shaker hits are louder (0.13) than on-beat ones (0.08).
    for (int bar = 0; bar < score.Bars(); ++bar) {
        for (double beat : kicks)
            RenderKick(score.Drums(), score.Frame(bar * 4 + beat), 0.55 * level);
        for (int e = 0; e < 8; ++e)
            RenderShaker(score.Drums(), score.Frame(bar * 4 + e * 0.5),
                         (e % 2 ? 0.13 : 0.08) * level, 0.3, random);
        for (double beat : {1.0, 3.0})
            RenderRim(score.Drums(), score.Frame(bar * 4 + beat), 0.2 * level, -0.1, random);
    }
}

SoundBuffer ComposeBright(uint32_t seed) {
    // One random source drives the melody and then the shaker and rim, so reordering these calls
    // changes the piece for every seed.
    SoundRandom random(seed);
    SoundScore score(105, 4, 12, 67);
    const auto chords = Chords({{0, 0},
                                {7, 0},
                                {9, 1},
                                {5, 0},
                                {0, 0},
                                {7, 0},
                                {5, 0},
                                {7, 0},
                                {9, 1},
                                {5, 0},
                                {0, 0},
                                {7, 0}});
    MelodyStyle style;
    style.lowest = 67;
    style.highest = 86;
    PlayMelody(score, MakeMelody(score, chords, style, random), 0.15, RenderMarimba);
    // A chord stab on every off-beat, beat + 0.5, using the chord of that beat's bar (beat / 4).
    for (int beat = 0; beat < score.Beats(); ++beat) {
        const auto notes = score.Voicing(chords[beat / 4], 59, 3);
        for (int pitch : notes)
            RenderPiano(score.Tonal(), score.Note(beat + 0.5, 0.3, pitch, 0.15, -0.25));
    }
    WalkingBass(score, chords, 0.5);
    SmallKit(score, {0.0, 2.0}, 1.0, random);
    return score.Finish(0.5, 0.18);
}

SoundBuffer ComposeMystery(uint32_t seed) {
    SoundRandom random(seed);
    SoundScore score(84, 4, 12, 62);
    // Tones such as 10, 11 and 14 add sevenths and ninths. {0, 5, 7} is a suspended fourth.
    const std::vector<Chord> chords = {
        {0, {0, 3, 7, 10, 14}}, {5, {0, 4, 7}},     {0, {0, 3, 7, 10, 14}}, {10, {0, 4, 7}},
        {8, {0, 4, 7, 11}},     {10, {0, 4, 7}},    {0, {0, 3, 7, 10, 14}}, {7, {0, 3, 7, 10}},
        {8, {0, 4, 7, 11}},     {5, {0, 3, 7, 10}}, {7, {0, 5, 7}},         {7, {0, 4, 7, 10}}};
    MelodyStyle style;
    // Pitch classes of the Dorian mode above the key.
    style.scale = {0, 2, 3, 5, 7, 9, 10};
    style.lowest = 62;
    style.highest = 79;
    style.restChance = 0.4;
    style.velocity = 0.6;
    PlayMelody(score, MakeMelody(score, chords, style, random), 0.2, RenderPizzicato);
    PadChords(score, chords, 57, 4, 0.12);
    for (int bar = 0; bar < score.Bars(); ++bar) {
        const int r = BassRoot(score, chords[bar]);
        // A pizzicato root on the downbeat and its fifth on the off-beat after the third beat.
        RenderPizzicato(score.Tonal(), score.Note(bar * 4, 1, r, 0.5, -0.1));
        RenderPizzicato(score.Tonal(), score.Note(bar * 4 + 2.5, 1, r + 7, 0.3, -0.1));
        if (bar % 2 == 1) {
            // With a count of one, Voicing returns the lowest chord tone at or above MIDI 86, so
            // this chime always sits at the top.
            const auto high = score.Voicing(chords[bar], 86, 1);
            RenderMusicBox(score.Tonal(), score.Note(bar * 4 + 3.5, 0.5, high[0], 0.12, -0.5));
        }
    }
    // The echo is written into the tonal buffer before Finish, so its repeats are reverberated
    // too.
    ApplyEcho(score.Tonal(), score.Seconds(0.75), 0.35, 0.25);
    return score.Finish(0.85, 0.35);
}

// A nylon guitar strumming down on the beat and up on the off-beats.
void Strums(SoundScore& score, const std::vector<Chord>& chords) {
    static constexpr struct {
        double beat;
        bool down;
    } kPattern[] = {{0, true}, {1, true}, {1.5, false}, {2.5, false}, {3, true}, {3.5, false}};
    constexpr size_t kCount = sizeof(kPattern) / sizeof(kPattern[0]);
    for (int bar = 0; bar < score.Bars(); ++bar) {
        const auto notes = score.Voicing(chords[bar % chords.size()], 52, 6);
        for (size_t k = 0; k < kCount; ++k) {
            // Each stroke rings until the next one, and the last until the bar ends: the stroke at
            // 1.5 holds one beat, the one at 3.5 half a beat.
            const double next = k + 1 < kCount ? kPattern[k + 1].beat : 4.0;
            const double hold = next - kPattern[k].beat;
            // Up strokes skip the two lowest of the six voicing notes.
            const size_t first = kPattern[k].down ? 0 : 2;
            for (size_t i = first; i < notes.size(); ++i) {
                // Down strokes sound from the lowest string up and up strokes from the highest
                // down. `order` counts the delay steps.
                const size_t order = kPattern[k].down ? i - first : notes.size() - 1 - i;
                NoteSpec note = score.Note(bar * 4 + kPattern[k].beat, hold, notes[i],
                                           kPattern[k].down ? 0.2 : 0.13, -0.3);
                note.start += order * kSoundRate / 125; // 8 ms between strings
                RenderGuitar(score.Tonal(), note);
            }
        }
    }
}

SoundBuffer ComposeFestive(uint32_t seed) {
    SoundRandom random(seed);
    // 120 bpm, sixteen bars, key 69 (A4), with a major pentatonic scale.
    SoundScore score(120, 4, 16, 69);
    const auto chords = Chords({{0, 0},
                                {7, 0},
                                {9, 1},
                                {5, 0},
                                {0, 0},
                                {7, 0},
                                {5, 0},
                                {7, 0},
                                {5, 0},
                                {7, 0},
                                {4, 1},
                                {9, 1},
                                {5, 0},
                                {7, 0},
                                {0, 0},
                                {7, 0}});
    MelodyStyle style;
    style.scale = {0, 2, 4, 7, 9};
    style.lowest = 69;
    style.highest = 88;
    style.velocity = 0.5;
    // The flute draws from the random source after the melody, followed by the kit and the taiko.
    // Keeping this order keeps each seed's piece unchanged.
    const auto melody = MakeMelody(score, chords, style, random);
    for (const MelodyNote& n : melody)
        RenderFlute(score.Tonal(), score.Note(n.beat, n.length * 0.9, n.pitch, n.velocity, 0.15),
                    random);
    Strums(score, chords);
    WalkingBass(score, chords, 0.5);
    SmallKit(score, {0.0, 2.0, 2.5}, 1.2, random);
    // A taiko hit on the first beat of every fourth bar.
    for (int bar = 0; bar < score.Bars(); bar += 4)
        RenderTaiko(score.Drums(), score.Frame(bar * 4), 0.5, -0.3, random);
    return score.Finish(0.5, 0.18);
}

} // namespace

namespace {

// A plain byte substring search. "myster" matches both "mystery" and "mysterious", "day" also
// matches "today", and UTF-8 Japanese words match byte for byte.
bool HasAny(const std::string& text, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const char* w) { return text.find(w) != std::string::npos; });
}

} // namespace

MusicStyle ChooseMusicStyle(std::string_view name, std::string_view description) {
    std::string text = std::string(name) + " " + std::string(description);
    // Only ASCII bytes are lowercased. Bytes of 0x80 and above, which make up UTF-8 Japanese text,
    // pass through unchanged.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return c < 0x80 ? std::tolower(c) : c; });
    // The checks run in this order and the first match wins, so "sad title" picks Title.
    if (HasAny(text, {"title", "タイトル"}))
        return MusicStyle::Title;
    if (HasAny(text, {"album", "music box", "オルゴール", "アルバム"}))
        return MusicStyle::Album;
    if (HasAny(text, {"complete", "ほしあかり", "theme", "emotional"}))
        return MusicStyle::Theme;
    if (HasAny(text, {"sad", "lonely", "minor", "悲", "寂", "切な"}))
        return MusicStyle::Sad;
    if (HasAny(text, {"myster", "night", "pizzicato", "夜", "不思議"}))
        return MusicStyle::Mystery;
    if (HasAny(text, {"upbeat", "drum", "guitar", "festive", "賑"}))
        return MusicStyle::Festive;
    if (HasAny(text, {"bright", "cheerful", "pop", "day", "明る", "楽し", "日常"}))
        return MusicStyle::Bright;
    static constexpr MusicStyle kStory[] = {MusicStyle::Bright, MusicStyle::Mystery,
                                            MusicStyle::Festive, MusicStyle::Sad};
    // An unmatched line is hashed by its name alone, never its description, so a given file name
    // always lands on the same one of four styles.
    return kStory[HashName(name) % 4];
}

SoundBuffer ComposeMusic(MusicStyle style, uint32_t seed) {
    switch (style) {
    case MusicStyle::Title:
        return ComposeTitle();
    case MusicStyle::Album:
        return ComposeAlbum();
    case MusicStyle::Theme:
        return ComposeTheme();
    case MusicStyle::Bright:
        return ComposeBright(seed);
    case MusicStyle::Mystery:
        return ComposeMystery(seed);
    case MusicStyle::Festive:
        return ComposeFestive(seed);
    case MusicStyle::Sad:
        // Sad, and any value outside the enum, leaves the switch and ends in ComposeSad.
        break;
    }
    return ComposeSad();
}

} // namespace velmor::mksample
