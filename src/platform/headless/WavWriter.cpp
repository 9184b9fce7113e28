/*
 * Writes a wave file in three steps. Open writes a 44-byte header with a data size of zero. Each
 * Write appends frames and counts their bytes. Close writes the header again with the final sizes.
 * Any failed seek, write or close sets a flag that Close reports.
 */
#include "platform/headless/WavWriter.h"

#include <vector>

namespace velmor {

namespace {

constexpr uint32_t kHeaderBytes = 44;

// Little-endian, low byte first: 0x1234 becomes 34 12.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

bool WavWriter::Open(const std::string& path, uint32_t rate) {
    Close();
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file) {
        return false;
    }
    m_rate = rate;
    m_dataBytes = 0;
    m_failed = false;
    return WriteHeader();
}

void WavWriter::SetRate(uint32_t rate) {
    // The header can only be rewritten before any data exists; after that the rate stays fixed.
    if (m_file && m_dataBytes == 0) {
        m_rate = rate;
        WriteHeader();
    }
}

// Sizes are those of the data written so far; Close writes the header again at the end.
bool WavWriter::WriteHeader() {
    const uint32_t data = static_cast<uint32_t>(m_dataBytes);
    std::vector<uint8_t> h;
    h.reserve(kHeaderBytes);
    PutTag(h, "RIFF");
    // The RIFF size counts everything after its own eight bytes: 36 header bytes plus the data.
    Put32(h, kHeaderBytes - 8 + data);
    PutTag(h, "WAVE");
    PutTag(h, "fmt ");
    Put32(h, 16);
    Put16(h, 1); // PCM
    Put16(h, 2); // stereo
    Put32(h, m_rate);
    Put32(h, m_rate * 4); // bytes a second
    Put16(h, 4);          // bytes a frame
    Put16(h, 16);         // bits a sample
    PutTag(h, "data");
    Put32(h, data);
    // Seeks back to overwrite the header, then returns to the end so that later frames are
    // appended after the data.
    if (std::fseek(m_file, 0, SEEK_SET) != 0 ||
        std::fwrite(h.data(), 1, h.size(), m_file) != h.size() ||
        std::fseek(m_file, 0, SEEK_END) != 0) {
        m_failed = true;
    }
    return !m_failed;
}

void WavWriter::Write(const int16_t* samples, size_t frames) {
    if (!m_file) {
        return;
    }
    // Room is counted in whole frames of 4 bytes (two 16-bit samples).
    const uint64_t room = (kMaxDataBytes - m_dataBytes) / 4;
    if (frames > room) {
        frames = static_cast<size_t>(room);
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(frames * 4);
    for (size_t i = 0; i < frames * 2; ++i) {
        // Each sample is split into bytes explicitly, so the file is little-endian on any host.
        Put16(bytes, static_cast<uint16_t>(samples[i]));
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
        m_failed = true;
    }
    m_dataBytes += bytes.size();
}

bool WavWriter::Close() {
    if (!m_file) {
        return !m_failed;
    }
    WriteHeader();
    if (std::fclose(m_file) != 0) {
        m_failed = true;
    }
    m_file = nullptr;
    return !m_failed;
}

} // namespace velmor
