// Unpacks an archive into a folder. Member names come from outside data, so every path
// is checked before anything is written: an absolute name, a drive prefix, or a ".."
// component refuses the whole archive, and nothing is ever written outside the folder.
#pragma once

#include "archive/IArchive.h"

#include <filesystem>
#include <string>

namespace velmor {

class SafExtractor {
public:
    // True when path is relative and stays inside the folder it is unpacked into.
    static bool IsSafeMemberPath(std::u16string_view path);
    // Every member decoded into dir (created when missing), empty folders included.
    static bool Extract(IArchive* archive, const std::filesystem::path& dir, std::string& error);

private:
    static bool WriteMember(IArchive* archive, const ArchiveEntryInfo& entry,
                            const std::filesystem::path& dir, std::string& error);
};

} // namespace velmor
