#include "archive/CZipFile.h"

#include <algorithm>
#include <memory>
#include <zlib.h>

namespace velmor {

namespace {

// Ends the inflate stream on every path out.
class Inflater {
public:
    Inflater() { m_ok = inflateInit(&m_z) == Z_OK; }
    ~Inflater() {
        if (m_ok) {
            inflateEnd(&m_z);
        }
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    bool Ok() const { return m_ok; }
    z_stream& Z() { return m_z; }

private:
    z_stream m_z{};
    bool m_ok = false;
};

} // namespace

ComPtr<ICompressedFile> CZipFile::Create(IArchiveFile* file, int64_t size, int64_t oneCallLimit) {
    // The decoded size is a 32-bit field of the index.
    if (!file || size < 0 || size > 0xFFFFFFFFll) {
        return nullptr;
    }
    return ComPtr<ICompressedFile>::Adopt(new CZipFile(file, size, oneCallLimit));
}

uint64_t CZipFile::Decompress(void* buffer) {
    uint64_t stored = static_cast<uint64_t>(GetCompressedSize());
    auto* out = static_cast<uint8_t*>(buffer);
    if (static_cast<int64_t>(stored) < m_nOneCallLimit) {
        return InflateOneCall(out, stored);
    }
    return InflatePieces(out);
}

uint64_t CZipFile::InflateOneCall(uint8_t* out, uint64_t stored) {
    auto input = std::make_unique_for_overwrite<uint8_t[]>(stored ? stored : 1);
    if (stored == 0 || !ReadStored(input.get(), stored)) {
        return 0;
    }
    Inflater inf;
    if (!inf.Ok()) {
        return 0;
    }
    z_stream& z = inf.Z();
    z.next_in = input.get();
    z.avail_in = static_cast<uInt>(stored);
    z.next_out = out;
    z.avail_out = static_cast<uInt>(m_nSize);
    int rc = inflate(&z, Z_FINISH);
    if (rc == Z_STREAM_END) {
        return z.total_out;
    }
    // A stream that filled the whole decoded size is taken as it is, as the piecewise path
    // does; anything short of that is corrupt or cut.
    bool full = z.avail_out == 0 && m_nSize > 0;
    return (rc == Z_OK || rc == Z_BUF_ERROR) && full ? static_cast<uint64_t>(m_nSize) : 0;
}

uint64_t CZipFile::InflatePieces(uint8_t* out) {
    auto input = std::make_unique_for_overwrite<uint8_t[]>(kInputChunk);
    Inflater inf;
    if (!inf.Ok() || m_pFile->Seek(0, 0) != 0) {
        return 0;
    }
    z_stream& z = inf.Z();
    uint64_t total = static_cast<uint64_t>(m_nSize);
    uint64_t produced = 0;
    while (produced < total) {
        if (z.avail_in == 0) {
            uint64_t got = m_pFile->Read(input.get(), kInputChunk);
            if (got == 0) {
                return 0; // the stream ran out before its end
            }
            z.next_in = input.get();
            z.avail_in = static_cast<uInt>(got);
        }
        uint64_t window = std::min<uint64_t>(kOutputWindow, total - produced);
        z.next_out = out + produced;
        z.avail_out = static_cast<uInt>(window);
        int rc = inflate(&z, Z_NO_FLUSH);
        produced += window - z.avail_out;
        if (rc == Z_STREAM_END) {
            return produced;
        }
        if (rc != Z_OK) {
            return 0;
        }
    }
    // The whole decoded size was produced; the caller's buffer holds no more.
    return produced;
}

} // namespace velmor
