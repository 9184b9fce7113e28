// The sample game's sounds: music, voices and effects are synthesised here and encoded as
// Ogg Vorbis files; the two interface clicks of the system archive are RIFF PCM waves.
// Everything is deterministic: the same request gives the same bytes on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmor::mksample {

// One line of the asset list that names a sound.
struct SoundRequest {
    // The member path as the engine opens it, e.g. "bgm/title.ogg", "voice/A0001.ogg",
    // "se/INS02.ogg". The file name (without folder and extension) picks the piece of music,
    // the effect or the speaker; a voice's first letter names its speaker, as the backlog's
    // face table does.
    std::string name;
    // "bgm" or "bgm-loop" (music; the music channel always loops, so both loop cleanly),
    // "voice", "se" (played once) or "se-loop" (an effect that loops cleanly).
    std::string kind;
    // UTF-8 words from the asset list. Music and effects look for words of mood and kind in it
    // (title, album, night, sad, door, steps, wind, chime …); a voice's length follows the
    // length of the spoken line quoted in it.
    std::string description;
};

// The encoded ".ogg" file for one request: 44.1 kHz; music and looping effects in stereo,
// voices and single effects in mono. An unknown kind throws std::invalid_argument naming it.
std::vector<uint8_t> MakeSound(const SoundRequest& request);

// "SUBMIT.WAV" or "CANCEL.WAV" (case-insensitive): a short click as a RIFF wave file with a
// 16-byte "fmt " chunk (PCM, 44.1 kHz, mono, 16 bits) and a "data" chunk. Another name throws
// std::invalid_argument.
std::vector<uint8_t> MakeSystemWave(const std::string& name);

} // namespace velmor::mksample
