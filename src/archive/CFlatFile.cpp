#include "archive/CFlatFile.h"

#include <algorithm>

namespace velmor {

ComPtr<ICompressedFile> CFlatFile::Create(IArchiveFile* file, int64_t size) {
    if (!file || size < 0) {
        return nullptr;
    }
    return ComPtr<ICompressedFile>::Adopt(new CFlatFile(file, size));
}

uint64_t CFlatFile::Decompress(void* buffer) {
    // A member that shrank under us is never copied past the decoded size.
    uint64_t count = static_cast<uint64_t>(std::min(GetCompressedSize(), m_nSize));
    if (count == 0) {
        return 0;
    }
    if (m_pFile->Seek(0, 0) != 0) {
        return 0;
    }
    return m_pFile->Read(buffer, count);
}

} // namespace velmor
