/*
 * Free functions that pass each sound call on to one device object, which is made on first use and
 * kept for the life of the process. The archive overload of LoadStaticWave also reads the wave
 * file out of the archive before it hands the bytes over.
 */
#include "sound/Sound.h"

#include "archive/ArchiveLoad.h"

namespace velmor {

SoundDevice& GetSoundDevice() {
    // A function-local static: it is built on the first call through any of these wrappers and
    // destroyed at exit, where its destructor runs Shutdown.
    static SoundDevice device;
    return device;
}

int32_t InitSound(const SoundParameters& parameters, SoundOutput* output) {
    return GetSoundDevice().Init(parameters, output);
}

void ShutdownSound() {
    GetSoundDevice().Shutdown();
}

bool IsSoundAvailable() {
    return GetSoundDevice().IsAvailable();
}

int32_t PlayStream(IArchive* archive, std::u16string_view path, int channel, bool loop,
                   int frequency, int volume, int pan) {
    return GetSoundDevice().PlayStream(archive, path, channel, loop, frequency, volume, pan);
}

int32_t StartChannel(int channel, ComPtr<IStreamControl>& control, int frequency, int volume,
                     int pan, bool loop) {
    return GetSoundDevice().StartChannel(channel, control, frequency, volume, pan, loop);
}

void StopChannel(int32_t playId) {
    GetSoundDevice().StopChannel(playId);
}

void StopChannelAt(int number) {
    GetSoundDevice().StopChannelAt(number);
}

int IsChannelPlaying(int32_t playId) {
    return GetSoundDevice().IsChannelPlaying(playId);
}

int GetChannelState(int32_t playId) {
    return GetSoundDevice().GetChannelState(playId);
}

int32_t GetChannelId(int number) {
    return GetSoundDevice().GetChannelId(number);
}

bool SetChannelVolume(int32_t playId, int32_t volume) {
    return GetSoundDevice().SetChannelVolume(playId, volume);
}

bool LoadStaticWave(int slot, const void* bytes, size_t length) {
    return GetSoundDevice().LoadStaticWave(slot, bytes, length);
}

bool LoadStaticWave(int slot, IArchive* archive, std::u16string_view path) {
    uint64_t size = 0;
    // LoadArchiveFile fills `size` and returns the bytes, which the LoadedBuffer owns until this
    // function returns; the device keeps its own copy of them in the slot.
    LoadedBuffer bytes(static_cast<uint8_t*>(LoadArchiveFile(archive, path, nullptr, &size)));
    if (!bytes) {
        GetSoundDevice().LoadStaticWave(slot, nullptr, 0); // a missing wave leaves it empty
        return false;
    }
    return GetSoundDevice().LoadStaticWave(slot, bytes.get(), static_cast<size_t>(size));
}

} // namespace velmor
