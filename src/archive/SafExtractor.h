// Unpacks an archive into a folder. Member names come from outside data, so every path
// is checked before anything is written: an absolute name, a drive prefix, a ".."
// component or a name holding a separator refuses the whole archive. The folder may hold
// links already (a folder unpacked before, or one planted there): nothing is ever written
// through a symbolic link inside it, so nothing lands outside it.
#pragma once

#include "archive/ArchiveLoad.h"
#include "archive/IArchive.h"

#include <filesystem>
#include <string>

namespace velmor {

class SafExtractor {
public:
    // True when path is relative and stays inside the folder it is unpacked into.
    static bool IsSafeMemberPath(std::u16string_view path);
    // The decoded member at path, or nothing with a message naming it: a folder, a member
    // that does not decode, or one whose data run past the end of the archive. The engine
    // reads what there is of such a member; a tool must not pass half a file for a whole.
    static LoadedBuffer LoadMember(IArchive* archive, std::u16string_view path, uint64_t& size,
                                   std::string& error);
    // The same for entry i of a SAF archive (path naming it), without a lookup.
    static LoadedBuffer LoadEntry(IArchive* archive, size_t i, std::u16string_view path,
                                  uint64_t& size, std::string& error);
    // Every member decoded into dir (created when missing), empty folders included.
    static bool Extract(IArchive* archive, const std::filesystem::path& dir, std::string& error);
};

} // namespace velmor
