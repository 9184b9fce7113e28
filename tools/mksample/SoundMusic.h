// The sample game's music: seven pieces, each a whole number of bars that loops without a seam.
// "Hoshiakari" is the story's melody; the title, the album and the full theme play it.
#pragma once

#include "SoundSynth.h"

#include <string_view>

namespace velmor::mksample {

enum class MusicStyle {
    Title,   // the melody on a solo piano, slow and warm
    Album,   // the melody on a music box over a soft pad
    Theme,   // the whole melody on piano and strings
    Bright,  // a light daytime pop tune: marimba, bass and a small kit
    Mystery, // soft pads and pizzicato at night
    Festive, // upbeat: flute, guitar and drums
    Sad,     // a slow, lonely piano in a minor key
};

// The style that the words of an asset line ask for (English or Japanese); names without a
// match get one of the story styles chosen by the name, so each still sounds its own.
MusicStyle ChooseMusicStyle(std::string_view name, std::string_view description);

// The piece in stereo at 44.1 kHz, normalised to -1 dBFS; `seed` varies made-up melodies.
SoundBuffer ComposeMusic(MusicStyle style, uint32_t seed);

} // namespace velmor::mksample
