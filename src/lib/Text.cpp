/*
 * Converts text between UTF-8, UTF-16 and CP932, and compares names ignoring ASCII case. UTF-8 and
 * UTF-16 are encoded and decoded by hand, with U+FFFD replacing malformed input, and IsValidUtf8
 * is a round trip through both. CP932 goes through iconv, using one mutex-guarded Converter per
 * direction. The Converter's UTF-16LE byte output is reassembled into char16_t units by
 * FromUtf16Bytes.
 */
#include "lib/Text.h"

#include <cerrno>
#include <iconv.h>
#include <mutex>
#include <vector>

namespace velmor {

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    // Each input byte yields at most one UTF-16 unit, and a four-byte sequence yields two, so the
    // byte count is an upper bound.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The defaults, U+FFFD and one byte, cover a stray continuation byte or a lead byte of
        // 0xF8 and above.
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6) {
            len = 2;
        } else if ((c >> 4) == 0xE) {
            len = 3;
        } else if ((c >> 3) == 0x1E) {
            len = 4;
        }
        if (len > 1) {
            // A sequence cut short by the end of the text gives U+FFFD for the lead byte alone,
            // and decoding resumes at the next byte.
            if (i + len > s.size()) {
                cp = 0xFFFD;
                len = 1;
            } else {
                // This keeps the lead byte's payload bits: 0x7F >> 2 = 0x1F gives five bits for
                // two-byte forms, 0x0F gives four for three-byte forms, and 0x07 gives three for
                // four-byte forms.
                cp = c & (0x7F >> len);
                bool ok = true;
                for (size_t k = 1; k < len; ++k) {
                    unsigned char cc = static_cast<unsigned char>(s[i + k]);
                    if ((cc & 0xC0) != 0x80) {
                        ok = false;
                        break;
                    }
                    cp = (cp << 6) | (cc & 0x3F);
                }
                // This is the smallest code point each length may encode, and anything below it is
                // overlong. For example, C0 80 decodes to 0, which is under 0x80 and is rejected.
                static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
                if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                    // Only the lead byte is consumed on failure, so the following bytes are
                    // examined again on their own.
                    cp = 0xFFFD;
                    len = 1;
                }
            }
        } else if (c >= 0x80) {
            cp = 0xFFFD;
        }
        // Code points above the BMP become a surrogate pair. For example, U+1F600 minus 0x10000 is
        // 0xF600, giving 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

bool IsValidUtf8(std::string_view text) {
    // Well-formed input comes back unchanged through UTF-16; anything else gains U+FFFD
    // where it lost bytes, or changes.
    return Utf16ToUtf8(Utf8ToUtf16(text)) == text;
}

char32_t NextCodePoint(std::u16string_view text, size_t& i) {
    char32_t c = text[i++];
    // A high surrogate joins only with a following low one. A lone high or low surrogate is
    // returned unchanged, with i advanced by one.
    if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
    }
    return c;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp = NextCodePoint(s, i);
        // Lone surrogates from NextCodePoint have no UTF-8 form, so they are written as U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

namespace {

// One converter per direction, shared under a lock: iconv descriptors are not
// safe to use from two threads at once, and opening one per call is slow.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(m_cd);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; false when a sequence cannot be converted. With `lenient`, bad
    // input units are skipped and `replacement` is written in their place.
    bool Run(const char* in, size_t inLen, std::string& out, size_t unit, bool lenient,
             std::string_view replacement) {
        std::lock_guard lock(m_mutex);
        if (m_cd == reinterpret_cast<iconv_t>(-1)) {
            return false;
        }
        // This resets the descriptor's shift state so nothing left from a previous call carries
        // over.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // The output buffer is kept between calls: conversions are frequent and most are
        // small, so neither allocating nor clearing it each time is worth it.
        if (m_buf.size() < inLen * 4 + 16) {
            m_buf.resize(inLen * 4 + 16);
        }
        std::vector<char>& buf = m_buf;
        char* src = const_cast<char*>(in);
        size_t srcLeft = inLen;
        while (srcLeft > 0) {
            char* dst = buf.data();
            size_t dstLeft = buf.size();
            // iconv advances src and dst, and whatever it converted before stopping is appended
            // even when it reports an error.
            size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf.data(), dst);
            if (r != static_cast<size_t>(-1)) {
                break;
            }
            // E2BIG only means the buffer filled; its contents were appended above, so it is
            // reused for the rest of the input.
            if (errno == E2BIG) {
                continue;
            }
            if (!lenient) {
                return false;
            }
            // This skips one input unit (one byte of CP932, or two bytes of UTF-16LE) and never
            // more than what remains.
            size_t skip = std::min(unit, srcLeft);
            src += skip;
            srcLeft -= skip;
            out.append(replacement);
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        char* dst = buf.data();
        size_t dstLeft = buf.size();
        // A final call with no input writes any pending shift sequence into the buffer.
        iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buf.data(), dst);
        if (m_buf.size() > kKeptBuffer) {
            std::vector<char>().swap(m_buf); // a rare large text does not keep its buffer
        }
        return true;
    }

private:
    iconv_t m_cd;
    std::mutex m_mutex;
    std::vector<char> m_buf;
    static constexpr size_t kKeptBuffer = 1 << 20;
};

Converter& FromCp932() {
    static Converter c("UTF-16LE", "CP932");
    return c;
}

Converter& ToCp932() {
    static Converter c("CP932", "UTF-16LE");
    return c;
}

std::u16string FromUtf16Bytes(const std::string& bytes) {
    // An odd trailing byte is dropped by the division.
    std::u16string out(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i) {
        // The bytes are little-endian, so bytes 42 30 give the unit 0x3042.
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return out;
}

} // namespace

std::optional<std::u16string> Cp932ToUtf16(std::string_view bytes) {
    std::string out;
    // Unit 1 with leniency off means any unconvertible byte makes the whole conversion fail.
    if (!FromCp932().Run(bytes.data(), bytes.size(), out, 1, false, {})) {
        return std::nullopt;
    }
    return FromUtf16Bytes(out);
}

std::u16string Cp932ToUtf16Lenient(std::string_view bytes) {
    std::string out;
    static const char kReplacement[2] = {static_cast<char>(0xFB), static_cast<char>(0x30)};
    // The result of Run is ignored because in lenient mode it fails only when the descriptor could
    // not be opened, and out then stays empty.
    FromCp932().Run(bytes.data(), bytes.size(), out, 1, true, std::string_view(kReplacement, 2));
    return FromUtf16Bytes(out);
}

std::optional<std::string> Utf16ToCp932(std::u16string_view text) {
    // The text is serialized low byte first to match the converter's UTF-16LE source encoding.
    std::string in(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        in[2 * i] = static_cast<char>(text[i] & 0xFF);
        in[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    std::string out;
    // Unit 2 keeps any skipping aligned to whole UTF-16 units.
    if (!ToCp932().Run(in.data(), in.size(), out, 2, false, {})) {
        return std::nullopt;
    }
    return out;
}

char AsciiUpper(char c) {
    // Subtracting 32 maps 'a' (0x61) to 'A' (0x41), and bytes of 0x80 and above, including CP932
    // lead bytes, pass unchanged.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

char16_t AsciiUpper(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

namespace {
template <typename View> bool EqualsIgnoringCase(View a, View b) {
    // Only single units are folded, and only ASCII letters, so a non-ASCII character matches just
    // itself.
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) {
            return false;
        }
    }
    return true;
}
} // namespace

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    return EqualsIgnoringCase(a, b);
}

bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) {
    return EqualsIgnoringCase(a, b);
}

} // namespace velmor
