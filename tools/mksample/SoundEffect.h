// The sample game's sound effects, each built from noise, partials and envelopes. The three
// ambiences (crowd, wind, insects) are loops whose end joins their start.
#pragma once

#include "SoundSynth.h"

#include <string_view>

namespace velmor::mksample {

enum class EffectKind {
    Chime,      // the school chime: four bell tones
    Ding,       // a short two-tone chime (the settings' effect test)
    Door,       // a wooden sliding door
    Steps,      // footsteps on a wooden floor
    Knock,      // knocks on a door
    Firework,   // a launch whistle, a boom and crackle
    PianoChord, // one chord on an old, slightly out-of-tune upright
    Page,       // a page turned
    Phone,      // a phone's vibration, two pulses
    Crowd,      // loop: a festival crowd's murmur and laughter
    Wind,       // loop: soft wind
    Insects,    // loop: crickets at night
};

// The effect that the asset line's words ask for; a looping line with no known words gets
// the wind, a single one the chime-like ding.
EffectKind ChooseEffect(std::string_view name, std::string_view description, bool loop);

bool IsAmbience(EffectKind kind);

// The effect at 44.1 kHz: single effects in mono, ambiences in stereo. With `loop` an
// ambience comes back as a seamless loop; without it, it fades in and out.
SoundBuffer MakeEffect(EffectKind kind, bool loop, uint32_t seed);

} // namespace velmor::mksample
