// printf-style formatting into UTF-16, so that messages keep their printf formats
// ("%s(%d): Runtime Error: %s\n") and match the game's own texts exactly. Supported conversions: d
// i u x X o c s (UTF-16 text), hs (8-bit text, taken as UTF-8), p and %%, with the flags "-0+ #",
// a width and a precision (also "*"). A conversion without a matching argument, or
// with an argument of the wrong kind, writes nothing rather than reading garbage.
#pragma once

#include "lib/Text.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace velmor {

struct FormatArg {
    enum class Kind { Int, UInt, Text16, Text8, Pointer, Char } kind;
    int64_t i = 0;
    uint64_t u = 0;
    std::u16string_view text16;
    std::string_view text8;
    const void* pointer = nullptr;

    FormatArg(int v) : kind(Kind::Int), i(v) {}
    FormatArg(long v) : kind(Kind::Int), i(v) {}
    FormatArg(long long v) : kind(Kind::Int), i(v) {}
    FormatArg(short v) : kind(Kind::Int), i(v) {}
    FormatArg(unsigned v) : kind(Kind::UInt), u(v) {}
    FormatArg(unsigned long v) : kind(Kind::UInt), u(v) {}
    FormatArg(unsigned long long v) : kind(Kind::UInt), u(v) {}
    FormatArg(unsigned short v) : kind(Kind::UInt), u(v) {}
    FormatArg(unsigned char v) : kind(Kind::UInt), u(v) {}
    FormatArg(char16_t v) : kind(Kind::Char), u(v) {}
    FormatArg(char v) : kind(Kind::Char), u(static_cast<unsigned char>(v)) {}
    FormatArg(bool v) : kind(Kind::Int), i(v ? 1 : 0) {}
    FormatArg(const char16_t* v) : kind(Kind::Text16), text16(v ? v : u"(null)") {}
    FormatArg(const std::u16string& v) : kind(Kind::Text16), text16(v) {}
    FormatArg(std::u16string_view v) : kind(Kind::Text16), text16(v) {}
    FormatArg(const char* v) : kind(Kind::Text8), text8(v ? v : "(null)") {}
    FormatArg(const std::string& v) : kind(Kind::Text8), text8(v) {}
    FormatArg(std::string_view v) : kind(Kind::Text8), text8(v) {}
    FormatArg(std::nullptr_t) : kind(Kind::Pointer) {}
    template <typename T>
    requires(!std::is_same_v<std::remove_cv_t<T>, char> &&
             !std::is_same_v<std::remove_cv_t<T>, char16_t>) FormatArg(T* v)
        : kind(Kind::Pointer), pointer(v) {}
};

std::u16string FormatArgs(std::u16string_view format, const std::vector<FormatArg>& args);

template <typename... Args> std::u16string Format(std::u16string_view format, const Args&... args) {
    return FormatArgs(format, std::vector<FormatArg>{FormatArg(args)...});
}

// The same with an 8-bit format and UTF-8 result, for tools and the trace.
template <typename... Args> std::string Format8(std::string_view format, const Args&... args) {
    return Utf16ToUtf8(FormatArgs(Utf8ToUtf16(format), std::vector<FormatArg>{FormatArg(args)...}));
}

} // namespace velmor
