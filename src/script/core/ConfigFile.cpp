/*
 * Reads config.xml out of the script archive and parses it, in two steps a screen takes in turn:
 * the text LoadConfigText returns goes to ParseConfig. Each step raises its error under kSource at
 * the line number its caller gives.
 */
#include "script/core/ConfigFile.h"

#include "archive/ArchiveLoad.h"
#include "misc/Error.h"

namespace velmor {

namespace {

constexpr std::u16string_view kSource = u"script/scr_gui";
constexpr std::u16string_view kConfigFile = u"config.xml";

} // namespace

std::string LoadConfigText(IArchive* scriptArchive, int32_t missingLine) {
    uint64_t size = 0;
    // LoadedBuffer holds the bytes the archive returns, and `size` receives their length.
    LoadedBuffer text(
        static_cast<uint8_t*>(LoadArchiveText(scriptArchive, kConfigFile, nullptr, &size)));
    if (!text) {
        RaiseError(kSource, missingLine, ExceptionHandleT::kError, nullptr,
                   u"Script: file not found '%s'", kConfigFile);
    }
    // The copy takes its length from `size`, so the text need not end in a zero byte.
    return std::string(reinterpret_cast<const char*>(text.get()), size);
}

XML::XmlTree ParseConfig(std::string_view xml, int32_t unparsableLine) {
    XML::XmlTree root = XML::ParseXml(xml.data(), xml.size(), true);
    if (!root) {
        RaiseError(kSource, unparsableLine, ExceptionHandleT::kError, nullptr,
                   u"config.xml: the file cannot be parsed");
    }
    return root;
}

} // namespace velmor
