// Read-only memory-mapped access to a raw member. The mapping views the member's host
// file at the member's absolute offset; views start at a page boundary so that any
// offset of any member can be mapped. One view exists per object at a time: each Map
// replaces the previous view, and the destructor undoes the last one.
#pragma once

#include "archive/IArchive.h"

namespace velmor {

class CMappingFile : public CComImpl<IMappingFile> {
public:
    static ComPtr<IMappingFile> Create(IArchiveFile* file);

    int32_t QueryInterface(uint32_t iid, void** out) override;
    int64_t GetSize() override { return m_pFile->GetSize(); }
    const uint8_t* Map(int64_t offset, uint32_t length) override;
    ComPtr<IMappingFile> Clone() override;

private:
    CMappingFile(IArchiveFile* file, int64_t base);
    ~CMappingFile() override;
    void Unmap();

    ComPtr<IArchiveFile> m_pFile;
    int m_hMap; // the host descriptor the views are made from (the member keeps it open)
    int64_t m_nBase;
    void* m_pView = nullptr;
    size_t m_nViewBytes = 0;
};

} // namespace velmor
