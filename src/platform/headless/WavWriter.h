// A 16-bit stereo RIFF wave file written as a run goes: a header whose sizes are fixed up when
// the file is closed, then the frames in the order they come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace velmor {

class WavWriter {
public:
    // The largest data chunk a RIFF file can declare, in whole frames.
    static constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36 - 3;

    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter() { Close(); }

    // Creates the file (replacing one of that name) with a header for `rate` frames a
    // second; false when it cannot be made.
    bool Open(const std::string& path, uint32_t rate);
    bool IsOpen() const { return m_file != nullptr; }
    // The rate the header names; may change until the first frame is written.
    void SetRate(uint32_t rate);
    uint32_t Rate() const { return m_rate; }
    // Appends `frames` interleaved stereo frames. Frames past what a RIFF file can hold
    // (about six and a half hours at 44.1 kHz) are dropped.
    void Write(const int16_t* samples, size_t frames);
    uint64_t FramesWritten() const { return m_dataBytes / 4; }
    // Writes the final sizes into the header and closes the file; false when a write failed.
    bool Close();

private:
    bool WriteHeader();

    std::FILE* m_file = nullptr;
    uint32_t m_rate = 44100;
    uint64_t m_dataBytes = 0;
    bool m_failed = false;
};

} // namespace velmor
