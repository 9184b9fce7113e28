// An archive over a folder of loose files. The game's data were made on a file system
// that ignores letter case, so each path component is matched without regard to ASCII
// case ("BGM\Title01.ogg" finds "bgm/title01.ogg"); an entry spelled exactly as asked is
// taken first. "/" and "\" both separate. A path never leaves the root: ".." components
// are refused.
#pragma once

#include "archive/IArchive.h"

#include <optional>
#include <string>

namespace velmor {

class CDirArchive : public CComImpl<IArchive> {
public:
    // The folder must exist; nothing otherwise.
    static ComPtr<IArchive> Create(std::u16string_view directory);

    int32_t QueryInterface(uint32_t iid, void** out) override;
    bool Exists(std::u16string_view path) override { return Resolve(path).has_value(); }
    ComPtr<IArchiveFile> OpenFile(std::u16string_view path) override;
    ComPtr<IMappingFile> OpenMapping(std::u16string_view path) override;
    ComPtr<IArchive> OpenArchive(std::u16string_view path) override;
    // A folder lists nothing.
    ArchiveEntryList& Enumerate(ArchiveEntryList& list) override;
    ComPtr<IArchive> Clone() override { return ComPtr<IArchive>::Share(this); }
    bool IsCompressed(std::u16string_view) override { return false; }
    ComPtr<ICompressedFile> OpenCompressedFile(std::u16string_view path) override;

    // The absolute root, ending in "/".
    const std::u16string& Root() const { return m_strRoot; }
    // The file system path (UTF-8) that a member path names, or nothing.
    std::optional<std::string> Resolve(std::u16string_view path) const;

private:
    explicit CDirArchive(std::string root);

    std::string m_strRootPath;
    std::u16string m_strRoot;
};

} // namespace velmor
