/*
 * Formats UTF-16 text printf-style from a list of tagged arguments. FormatArgs scans the format,
 * parses each conversion's flags, width, precision and size prefixes into a Conversion, takes
 * arguments in order, builds the body with Number, Digits or the text itself, and Pad fits it to
 * the width. A missing argument, or one whose kind the conversion does not take, prints nothing
 * for that conversion; the argument is still used up.
 */
#include "lib/Format.h"

#include "lib/Text.h"

namespace velmor {

namespace {

struct Conversion {
    bool left = false, zero = false, plus = false, space = false, alt = false;
    int width = 0;
    // -1 means no precision was given; 0 is a given precision of zero.
    int precision = -1;
};

void Pad(std::u16string& out, const std::u16string& body, const Conversion& how, bool numeric) {
    int pad = how.width - static_cast<int>(body.size());
    if (pad <= 0) {
        out += body;
        return;
    }
    if (how.left) {
        out += body;
        out.append(pad, u' ');
    } else if (how.zero && numeric && how.precision < 0) {
        size_t sign =
            (!body.empty() && (body[0] == u'-' || body[0] == u'+' || body[0] == u' ')) ? 1 : 0;
        if (body.size() > sign + 1 && body[sign] == u'0' &&
            (body[sign + 1] == u'x' || body[sign + 1] == u'X')) {
            sign += 2;
        }
        out.append(body, 0, sign);
        out.append(pad, u'0');
        out.append(body, sign);
    } else {
        out.append(pad, u' ');
        out += body;
    }
}

// Digits are prepended, most significant first; the do loop gives "0" for zero.
std::u16string Digits(uint64_t v, unsigned base, bool upper) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::u16string d;
    do {
        d.insert(d.begin(), static_cast<char16_t>(set[v % base]));
        v /= base;
    } while (v != 0);
    return d;
}

std::u16string Number(const FormatArg& a, char16_t conv, const Conversion& how) {
    bool isSigned = conv == u'd' || conv == u'i';
    bool negative = false;
    uint64_t mag = 0;
    if (a.kind == FormatArg::Kind::Int) {
        if (isSigned && a.i < 0) {
            negative = true;
            // Adding 1 after negating a.i + 1 keeps the most negative value from overflowing its
            // own negation.
            mag = static_cast<uint64_t>(-(a.i + 1)) + 1;
        } else {
            // Unsigned conversions of an Int take its low 32 bits, so -1 prints as 4294967295 with
            // %u; values below INT32_MIN keep all 64 bits.
            mag = isSigned ? static_cast<uint64_t>(a.i) : static_cast<uint32_t>(a.i);
            if (!isSigned && a.i < 0 && a.i < INT32_MIN) {
                mag = static_cast<uint64_t>(a.i);
            }
        }
    } else {
        mag = a.u;
    }
    unsigned base = 10;
    if (conv == u'x' || conv == u'X') {
        base = 16;
    } else if (conv == u'o') {
        base = 8;
    }
    std::u16string digits = Digits(mag, base, conv == u'X');
    if (how.precision >= 0 && static_cast<int>(digits.size()) < how.precision) {
        digits.insert(0, how.precision - digits.size(), u'0');
    }
    // Precision 0 with value 0 prints no digits at all, so "%.0d" of 0 gives only padding.
    if (how.precision == 0 && mag == 0) {
        digits.clear();
    }
    std::u16string prefix;
    if (negative) {
        prefix = u"-";
    } else if (isSigned && how.plus) {
        prefix = u"+";
    } else if (isSigned && how.space) {
        prefix = u" ";
    }
    // The alternate-form prefix is left off for zero.
    if (how.alt && mag != 0) {
        if (base == 16) {
            prefix += conv == u'X' ? u"0X" : u"0x";
        } else if (base == 8) {
            prefix += u"0";
        }
    }
    return prefix + digits;
}

} // namespace

std::u16string FormatArgs(std::u16string_view f, const std::vector<FormatArg>& args) {
    std::u16string out;
    size_t next = 0;
    // Arguments are used strictly in order, '*' widths and precisions included; past the end take
    // gives null.
    auto take = [&]() -> const FormatArg* { return next < args.size() ? &args[next++] : nullptr; };
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != u'%') {
            out.push_back(f[i]);
            continue;
        }
        // A lone % at the end of the format is dropped.
        if (++i >= f.size()) {
            break;
        }
        Conversion how;
        for (; i < f.size(); ++i) {
            char16_t c = f[i];
            if (c == u'-') {
                how.left = true;
            } else if (c == u'0') {
                how.zero = true;
            } else if (c == u'+') {
                how.plus = true;
            } else if (c == u' ') {
                how.space = true;
            } else if (c == u'#') {
                how.alt = true;
            } else {
                break;
            }
        }
        if (i < f.size() && f[i] == u'*') {
            const FormatArg* w = take();
            if (w && w->kind == FormatArg::Kind::Int) {
                // A negative '*' width means left-justified: -5 gives width 5 on the left.
                how.width = static_cast<int>(w->i);
                if (how.width < 0) {
                    how.left = true;
                    how.width = -how.width;
                }
            }
            ++i;
        } else {
            while (i < f.size() && f[i] >= u'0' && f[i] <= u'9') {
                // Widths and precisions written in the format are capped at 4096.
                how.width = std::min(how.width * 10 + (f[i] - u'0'), 4096);
                ++i;
            }
        }
        if (i < f.size() && f[i] == u'.') {
            ++i;
            how.precision = 0;
            if (i < f.size() && f[i] == u'*') {
                const FormatArg* p = take();
                // A negative or non-Int '*' precision counts as none given.
                how.precision = (p && p->kind == FormatArg::Kind::Int && p->i >= 0)
                                    ? static_cast<int>(p->i)
                                    : -1;
                ++i;
            } else {
                while (i < f.size() && f[i] >= u'0' && f[i] <= u'9') {
                    how.precision = std::min(how.precision * 10 + (f[i] - u'0'), 4096);
                    ++i;
                }
            }
        }
        // Size prefixes change nothing: each argument carries its own kind, so "%hs" and
        // "%s" both print 8-bit and UTF-16 text alike.
        while (i < f.size() && (f[i] == u'h' || f[i] == u'l' || f[i] == u'w' || f[i] == u'I' ||
                                f[i] == u'z' || f[i] == u'L')) {
            ++i;
        }
        // A format that ends inside a conversion stops the output there.
        if (i >= f.size()) {
            break;
        }
        char16_t conv = f[i];
        if (conv == u'%') {
            out.push_back(u'%');
            continue;
        }
        const FormatArg* a = take();
        if (!a) {
            continue;
        }
        switch (conv) {
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
        case u'o':
            if (a->kind == FormatArg::Kind::Int || a->kind == FormatArg::Kind::UInt ||
                a->kind == FormatArg::Kind::Char) {
                Pad(out, Number(*a, conv, how), how, true);
            }
            break;
        case u'c':
            if (a->kind == FormatArg::Kind::Char || a->kind == FormatArg::Kind::UInt) {
                // %c writes only the low 16 bits of the value as one unit.
                Pad(out, std::u16string(1, static_cast<char16_t>(a->u)), how, false);
            } else if (a->kind == FormatArg::Kind::Int) {
                Pad(out, std::u16string(1, static_cast<char16_t>(a->i)), how, false);
            }
            break;
        case u's':
        case u'S': {
            std::u16string body;
            if (a->kind == FormatArg::Kind::Text16) {
                body = std::u16string(a->text16);
            } else if (a->kind == FormatArg::Kind::Text8) {
                body = Utf8ToUtf16(a->text8);
            } else {
                break;
            }
            // Precision cuts text to that many UTF-16 units.
            if (how.precision >= 0 && static_cast<int>(body.size()) > how.precision) {
                body.resize(how.precision);
            }
            Pad(out, body, how, false);
            break;
        }
        case u'p': {
            uintptr_t v =
                a->kind == FormatArg::Kind::Pointer
                    ? reinterpret_cast<uintptr_t>(a->pointer)
                    : static_cast<uintptr_t>(a->kind == FormatArg::Kind::Int ? a->i : a->u);
            std::u16string d = Digits(v, 16, true);
            // Pointers are zero-filled to two hex digits per byte of a pointer, e.g. 16 on a
            // 64-bit build.
            d.insert(0, sizeof(void*) * 2 - std::min(d.size(), sizeof(void*) * 2), u'0');
            Pad(out, d, how, false);
            break;
        }
        default:
            break;
        }
    }
    return out;
}

} // namespace velmor
