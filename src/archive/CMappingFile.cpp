#include "archive/CMappingFile.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmor {

CMappingFile::CMappingFile(IArchiveFile* file, int64_t base)
    : m_pFile(ComPtr<IArchiveFile>::Share(file)), m_hMap(file->GetHandle()), m_nBase(base) {}

CMappingFile::~CMappingFile() {
    Unmap();
}

ComPtr<IMappingFile> CMappingFile::Create(IArchiveFile* file) {
    if (!file || file->GetHandle() < 0) {
        return nullptr;
    }
    // The member's base is where its first byte lies in the host file.
    int64_t base = file->GetFilePosition() - file->Tell();
    return ComPtr<IMappingFile>::Adopt(new CMappingFile(file, base));
}

int32_t CMappingFile::QueryInterface(uint32_t iid, void** out) {
    if (!out) {
        return kQiNoInterface;
    }
    *out = nullptr;
    if (iid == kIidUnknown || iid == kIidMappingFile) {
        AddRef();
        *out = static_cast<IMappingFile*>(this);
        return kQiOk;
    }
    if (iid == kIidArchiveFile) {
        m_pFile->AddRef();
        *out = m_pFile.Get();
        return kQiOk;
    }
    return kQiNoInterface;
}

void CMappingFile::Unmap() {
    if (m_pView) {
        ::munmap(m_pView, m_nViewBytes);
        m_pView = nullptr;
        m_nViewBytes = 0;
    }
}

const uint8_t* CMappingFile::Map(int64_t offset, uint32_t length) {
    Unmap();
    int64_t size = GetSize();
    if (offset < 0 || offset >= size) {
        return nullptr;
    }
    int64_t bytes = length == 0 ? size - offset : length;
    // A view past the end of the host file would fault when touched, so the range must lie
    // inside the member, whose size never passes the host file's end.
    struct stat st {};
    if (bytes > size - offset || ::fstat(m_hMap, &st) != 0 ||
        m_nBase + offset + bytes > static_cast<int64_t>(st.st_size)) {
        return nullptr;
    }
    int64_t absolute = m_nBase + offset;
    int64_t granularity = ::sysconf(_SC_PAGESIZE);
    int64_t aligned = absolute - absolute % granularity;
    size_t viewBytes = static_cast<size_t>(bytes + (absolute - aligned));
    void* view = ::mmap(nullptr, viewBytes, PROT_READ, MAP_SHARED, m_hMap, aligned);
    if (view == MAP_FAILED) {
        return nullptr;
    }
    m_pView = view;
    m_nViewBytes = viewBytes;
    return static_cast<const uint8_t*>(view) + (absolute - aligned);
}

ComPtr<IMappingFile> CMappingFile::Clone() {
    ComPtr<IArchiveFile> copy = m_pFile->Clone();
    return copy ? Create(copy.Get()) : nullptr;
}

} // namespace velmor
