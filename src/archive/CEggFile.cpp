/*
 * Builds LZSS-coded members. Decoding reads all stored bytes into a temporary buffer and passes
 * them to LzssDecode, capped at the decoded size.
 */
#include "archive/CEggFile.h"

#include "archive/Lzss.h"

#include <memory>

namespace velmor {

ComPtr<ICompressedFile> CEggFile::Create(IArchiveFile* file, int64_t size) {
    if (!file || size < 0) {
        return nullptr;
    }
    return ComPtr<ICompressedFile>::Adopt(new CEggFile(file, size));
}

uint64_t CEggFile::Decompress(void* buffer) {
    uint64_t stored = static_cast<uint64_t>(GetCompressedSize());
    // At least one byte, so an empty member still gets a buffer.
    auto input = std::make_unique_for_overwrite<uint8_t[]>(stored ? stored : 1);
    if (!ReadStored(input.get(), stored)) {
        return 0;
    }
    return LzssDecode(input.get(), stored, static_cast<uint8_t*>(buffer),
                      static_cast<size_t>(m_nSize));
}

} // namespace velmor
