// An Ogg Vorbis stream from memory through CStreamControl_Ogg on a stream channel of a device
// stepped by hand: played once until it closes, then looping for a while. Damaged data must
// decode as silence without a hang, and a channel that does not loop must close within the
// time its declared length allows.
#include "sound/CStreamControl_Ogg.h"
#include "sound/CStreamMemoryReader.h"
#include "sound/NullSoundOutput.h"
#include "sound/SoundDevice.h"

#include <cstdlib>
#include <vector>

using namespace velmor;

namespace {

SoundDevice& Device() {
    static NullSoundOutput output;
    static SoundDevice device;
    static const bool started = [] {
        SoundParameters p;
        p.sampleRate = 11025;
        p.streamSize = 1; // segments of an eighth of a second
        return device.Init(p, &output) == 0;
    }();
    if (!started) {
        std::abort();
    }
    return device;
}

} // namespace

// libvorbisfile 1.3.7 loses the headers of a chained stream's inner link when opening the
// stream fails further on (in _bisect_forward_serialno): that leak is the library's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libvorbisfile.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SoundDevice& device = Device();
    // 0.15 s a step: more than a segment of any stream (rates of 100 Hz and more), its size
    // rounded up to whole frames included.
    constexpr size_t kStepFrames = 1654;
    constexpr int kSteps = 12;
    std::vector<int16_t> out(2 * kStepFrames);
    for (bool loop : {false, true}) {
        ComPtr<IStreamControl> control = CreateOggStreamControl(
            CStreamMemoryReader::Create(std::vector<uint8_t>(data, data + size)));
        if (!control->Open(u"fuzz.ogg")) {
            return 0;
        }
        const int32_t id = device.StartChannel(0, control, 4096, 0, 0, loop);
        if (id < 0) {
            return 0;
        }
        uint64_t total = 0;
        uint32_t segment = 0;
        {
            std::lock_guard lock(device.ChannelLock());
            total = device.Channel(0).totalBytes;
            segment = device.Channel(0).segmentSize;
        }
        const uint64_t segments = (total + segment - 1) / segment;
        for (int i = 0; i < kSteps && device.IsChannelPlaying(id); ++i) {
            device.Step(out.data(), kStepFrames);
        }
        if (!loop && segments < 8 && device.IsChannelPlaying(id)) {
            std::abort(); // a short stream must have closed by now
        }
        device.StopChannelAt(0);
    }
    return 0;
}
