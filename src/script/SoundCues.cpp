// FIXME: stand-ins until the sound cues are built: the cues only keep the scene state
// (which a save records), and nothing is played.
#include "script/SoundCues.h"

#include "dxdraw/IWaitSound.h"
#include "lib/Text.h"

namespace velmor {

void PlayMusicOrVoice(int, std::u16string_view, bool) {}
void PlayEffect(int, std::u16string_view, bool) {}

void CueMusic(std::u16string_view name) {
    SceneState& scene = GetSceneState();
    bool stop = EqualsIgnoreAsciiCase(name, u"00");
    scene.music.kind = stop ? 0 : 1;
    scene.music.SetName(stop ? u"" : name);
}

void CueVoice(std::u16string_view) {}

void CueEffect(int channel, std::u16string_view name, bool loop) {
    SceneState::Field& field = channel == 1 ? GetSceneState().effect1 : GetSceneState().effect2;
    field.kind = loop ? SceneState::kEffectLoop : SceneState::kEffectOnce;
    field.SetName(name);
}

void StopEffect(int channel) {
    (channel == 1 ? GetSceneState().effect1 : GetSceneState().effect2) = {};
}

void StopVoice() {}
std::shared_ptr<TextScript::IWaitSound> PlayingVoice() {
    return nullptr;
}
void RestoreSounds(const SceneState&) {}
void StopAllSounds() {}

} // namespace velmor
