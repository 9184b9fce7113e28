// Reads Shift-JIS (code page 932) bytes from memory as UTF-16 code units, as
// "config.xml" is stored.
#pragma once

#include "xml/IReader.h"

#include <cstddef>

namespace velmor::XML {

class CMemoryReaderSJIS : public IReader {
public:
    // The buffer is borrowed and must outlive the reader.
    CMemoryReaderSJIS(const char* data, size_t length) : m_pCur(data), m_nRemain(length) {}

    // A zero byte ends the data like the end of the buffer. A byte sequence that the code
    // page does not define gives U+30FB, one unit for each character it stood for.
    char16_t GetChar() override;

private:
    const char* m_pCur;
    size_t m_nRemain;
};

} // namespace velmor::XML
