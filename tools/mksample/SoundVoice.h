// Voices without words: a pulse train at the speaker's pitch shaped by moving vowel formants,
// one syllable for each kana of the spoken line (two for a kanji), with pauses at the line's
// punctuation and a phrase melody that falls, or rises at a question. It sounds like someone
// speaking behind a wall, which is all the sample game needs.
#pragma once

#include "SoundSynth.h"

#include <string_view>
#include <vector>

namespace velmor::mksample {

struct VoiceProfile {
    double pitch = 220;      // Hz at the middle of a phrase
    double formants = 1.0;   // scales the vowel formants: smaller throats sound lower
    double syllables = 7.5;  // syllables a second
    double liveliness = 0.2; // how far the pitch swings
    double breath = 0.15;    // share of breath noise in the voice
    bool muffled = false;    // heard through a wall or a door: dull and roomy
};

// The speaker that an asset line describes ("higher", "boy", "soft" …); otherwise one of a
// few speakers chosen by the voice name's first letter, as the backlog chooses faces. A line
// heard "behind" something or from a "distance" is muffled.
VoiceProfile ChooseVoice(std::string_view name, std::string_view description);

// The spoken part of a description: the text inside its first 「」 pair, else all of it.
std::string_view SpokenLine(std::string_view description);

struct Syllable {
    double length = 0.13; // seconds
    int vowel = 0;        // a i u e o
    int consonant = 0;    // 0 none, 1 plosive, 2 fricative, 3 nasal
    double pitch = 1.0;   // times the profile's pitch
    double level = 1.0;
    bool pause = false; // silence of `length` seconds
};

// The syllables of a UTF-8 line, at most `longest` seconds of them.
std::vector<Syllable> PlanLine(std::string_view line, const VoiceProfile& voice,
                               SoundRandom& random, double longest);

// Renders syllables from `start` into the buffer; returns the frames used.
size_t RenderSpeech(SoundBuffer& out, size_t start, const std::vector<Syllable>& syllables,
                    const VoiceProfile& voice, SoundRandom& random, double level, double pan);

// A whole voice file: the line spoken once in mono with short silences around it.
SoundBuffer SpeakLine(std::string_view line, const VoiceProfile& voice, uint32_t seed);

} // namespace velmor::mksample
