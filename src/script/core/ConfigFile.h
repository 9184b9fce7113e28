// The game's layout file "config.xml" in the script archive, read and parsed for the
// screens that take their places from it. Each reader raises its errors at the lines of
// its own numbering.
#pragma once

#include "xml/XmlNode.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velmor {

class IArchive;

// The file's text; a missing file raises "Script: file not found 'config.xml'" at
// `missingLine`.
std::string LoadConfigText(IArchive* scriptArchive, int32_t missingLine);
// The parsed document; text that cannot be parsed raises "config.xml: the file cannot be
// parsed" at `unparsableLine`.
XML::XmlTree ParseConfig(std::string_view xml, int32_t unparsableLine);

} // namespace velmor
