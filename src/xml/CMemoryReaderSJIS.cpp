#include "xml/CMemoryReaderSJIS.h"

#include "lib/Text.h"

#include <array>
#include <memory>
#include <string>

namespace velmor::XML {

namespace {

// What a byte sequence that code page 932 does not define turns into.
constexpr char16_t kUndefined = 0x30FB;

char16_t ConvertBytes(const char* bytes, size_t length) {
    std::optional<std::u16string> text = Cp932ToUtf16(std::string_view(bytes, length));
    if (!text || text->size() != 1) {
        return kUndefined;
    }
    return (*text)[0];
}

// Every character of the code page, converted once: the reader is called for each unit
// of the file, and asking iconv for each of them would cost far more than the parse.
// Index: the byte for single bytes, lead * 256 + trail for pairs.
struct CodePageTable {
    std::array<char16_t, 256> single{};
    std::array<char16_t, 65536> pair{};

    CodePageTable() {
        for (unsigned b = 0; b < 256; ++b) {
            char c = static_cast<char>(b);
            single[b] = b < 0x80 ? static_cast<char16_t>(b) : ConvertBytes(&c, 1);
        }
        pair.fill(kUndefined);
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsSjisLeadByte(static_cast<unsigned char>(lead))) {
                continue;
            }
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                pair[lead * 256 + trail] = ConvertBytes(bytes, 2);
            }
        }
    }
};

const CodePageTable& Table() {
    static const std::unique_ptr<CodePageTable> table = std::make_unique<CodePageTable>();
    return *table;
}

} // namespace

char16_t CMemoryReaderSJIS::GetChar() {
    if (m_nRemain == 0) {
        return 0;
    }
    unsigned char lead = static_cast<unsigned char>(*m_pCur);
    if (lead == 0) {
        // Stay at the end, so that every later call also reports it.
        m_nRemain = 0;
        return 0;
    }
    if (IsSjisLeadByte(lead)) {
        // A lead byte at the very end, or before a zero byte, has no character to make:
        // it stands alone and the zero byte still ends the data.
        if (m_nRemain < 2 || m_pCur[1] == 0) {
            ++m_pCur;
            --m_nRemain;
            return kUndefined;
        }
        unsigned char trail = static_cast<unsigned char>(m_pCur[1]);
        m_pCur += 2;
        m_nRemain -= 2;
        return Table().pair[lead * 256 + trail];
    }
    ++m_pCur;
    --m_nRemain;
    return Table().single[lead];
}

} // namespace velmor::XML
