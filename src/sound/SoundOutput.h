// The audio output a sound device plays through. The platform's audio (a real device, or the
// headless backend's virtual time) implements it; the device opens it with a pull function
// that produces the next frames of the mix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace velmor {

// Writes `frames` interleaved 16-bit stereo frames to `out`.
using SoundPull = std::function<void(int16_t* out, size_t frames)>;

class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // Opens the output for 16-bit stereo at `rate` frames a second. From then until Close
    // the output calls `pull` whenever it needs frames, from a thread of its own or from the
    // thread that steps it. False when there is no audio to open: the device then runs
    // without sound.
    virtual bool Open(uint32_t rate, SoundPull pull) = 0;
    // Stops pulling: once it returns, `pull` is not called again.
    virtual void Close() = 0;
    // True when the output pulls in real time on a thread of its own: the device then keeps
    // its buffers filled with a streaming thread. False when the output is stepped in virtual
    // time: each pull then also runs the device's update pass, and no thread exists.
    virtual bool IsRealTime() const = 0;
};

} // namespace velmor
