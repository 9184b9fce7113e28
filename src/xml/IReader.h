// The character source of the XML reader: it hands out UTF-16 code units one at a time.
#pragma once

namespace velmor::XML {

class IReader {
public:
    virtual ~IReader() = default;
    // The next UTF-16 code unit; 0 at the end of the data (and on every call after it).
    virtual char16_t GetChar() = 0;
};

} // namespace velmor::XML
