#include "platform/font/FaceSubstitution.h"

#include "lib/Text.h"

namespace velmor {
namespace {

// Full-width ASCII becomes ASCII, letters upper case, and spaces (either width) go,
// so "ＭＳ 明朝", "MS 明朝" and "ms明朝" name the same face.
std::u16string Fold(std::u16string_view face) {
    std::u16string out;
    for (char16_t c : face) {
        if (c >= 0xFF01 && c <= 0xFF5E)
            c = static_cast<char16_t>(c - 0xFF01 + 0x21);
        if (c == u' ' || c == 0x3000)
            continue;
        out += AsciiUpper(c);
    }
    return out;
}

struct Substitute {
    const char16_t* folded;
    std::vector<std::string> families;
};

const std::vector<Substitute>& Table() {
    static const std::vector<std::string> mincho = {"IPAMincho", "IPAexMincho", "Noto Serif CJK JP",
                                                    "Source Han Serif JP", "serif"};
    static const std::vector<std::string> pmincho = {"IPAPMincho", "IPAexMincho", "IPAMincho",
                                                     "Noto Serif CJK JP", "serif"};
    static const std::vector<std::string> gothic = {
        "IPAGothic", "IPAexGothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP", "sans-serif"};
    static const std::vector<std::string> pgothic = {"IPAPGothic", "IPAexGothic", "IPAGothic",
                                                     "Noto Sans CJK JP", "sans-serif"};
    static const std::vector<Substitute> table = {
        {u"MS明朝", mincho},       {u"MSMINCHO", mincho},   {u"MSP明朝", pmincho},
        {u"MSPMINCHO", pmincho},   {u"MSゴシック", gothic}, {u"MSGOTHIC", gothic},
        {u"MSPゴシック", pgothic}, {u"MSPGOTHIC", pgothic}, {u"MSUIGOTHIC", pgothic},
    };
    return table;
}

} // namespace

std::vector<std::string> FaceSubstitution(std::u16string_view face) {
    // "@" marks the vertical form of a face on Windows; text here is horizontal.
    if (!face.empty() && face.front() == u'@')
        face.remove_prefix(1);
    if (face.empty())
        return {};
    const std::u16string folded = Fold(face);
    for (const Substitute& s : Table()) {
        if (folded == s.folded)
            return s.families;
    }
    return {Utf16ToUtf8(face)};
}

} // namespace velmor
