#include "textscript/ScriptLexer.h"

#include "lib/Text.h"
#include "misc/Error.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace velmor::TextScript {

namespace {

struct Keyword {
    std::string_view name;
    uint8_t kind;
    KeywordShape shape;
};

// Up to four characters of a keyword or word as one number (word characters are
// ASCII, never 0).
template <typename Text> constexpr uint32_t Pack(Text name) {
    uint32_t packed = 0;
    for (size_t i = 0; i < name.size() && i < 4; ++i) {
        packed |= static_cast<uint32_t>(name[i] & 0xFF) << (8 * i);
    }
    return packed;
}

using S = KeywordShape;
constexpr std::array<Keyword, 35> kKeywords = {{
    {"GRP", 2, S::Picture},  {"CHR", 3, S::OneWord},  {"CHL", 4, S::OneWord},
    {"LAB", 5, S::OneWord},  {"WAV", 8, S::OneWord},  {"PST", 9, S::SetVariable},
    {"SEL", 10, S::Select},  {"RMS", 11, S::Text},    {"CLM", 12, S::Text},
    {"LGR", 13, S::OneWord}, {"VOI", 14, S::OneWord}, {"FLS", 35, S::OneWord},
    {"JMP", 15, S::OneWord}, {"RJP", 16, S::OneWord}, {"PJP", 17, S::Compare},
    {"RSP", 18, S::OneWord}, {"RST", 19, S::OneChar}, {"RSX", 20, S::OneChar},
    {"SFS", 21, S::OneWord}, {"DON", 22, S::OneWord}, {"DOF", 23, S::None},
    {"TOF", 24, S::None},    {"IVG", 25, S::OneWord}, {"SSL", 26, S::OneWord},
    {"END", 27, S::End},     {"END1", 28, S::End},    {"END2", 29, S::End},
    {"SED", 30, S::None},    {"DGR", 31, S::OneWord}, {"S1A", 36, S::OneWord},
    {"S1B", 37, S::OneWord}, {"S1M", 38, S::None},    {"S2A", 39, S::OneWord},
    {"S2B", 40, S::OneWord}, {"S2M", 41, S::None},
}};

constexpr std::array<uint32_t, kKeywords.size()> kPackedKeywords = [] {
    std::array<uint32_t, kKeywords.size()> packed{};
    for (size_t i = 0; i < kKeywords.size(); ++i) {
        packed[i] = Pack(kKeywords[i].name);
    }
    return packed;
}();

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}
// Words are ASCII; this is the hot loop of the lexer, so the upper-casing is inline.
char16_t Upper(int c) {
    return static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

bool IsLetter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

Token Simple(Token::Type type, char op = 0) {
    Token t;
    t.type = type;
    t.op = op;
    return t;
}

Token WordToken(std::u16string_view word) {
    Token t;
    t.type = Token::Type::Word;
    t.text = word;
    return t;
}

} // namespace

bool IsWordChar(int c) {
    return IsDigit(c) || IsLetter(c) || c == '@' || c == '_';
}

Token ScriptLexer::Next() {
    if (m_pendingEol) {
        m_pendingEol = false;
        return Simple(Token::Type::Eol);
    }
    for (;;) {
        int c = m_reader.Get();
        while (c == ' ' || c == '\t') {
            c = m_reader.Get();
        }
        if (c == ScriptReader::kEnd) {
            return Simple(Token::Type::End);
        }
        if (c == '\n') {
            return Simple(Token::Type::Eol);
        }
        if (IsSjisLeadByte(static_cast<unsigned char>(c))) {
            return ReadLeadByte(c);
        }
        Token token;
        if (c == '/') {
            if (ReadSlash(token)) {
                return token;
            }
            continue; // a "//" comment was skipped; the line end comes next
        }
        if (c == '@') {
            return Simple(Token::Type::At);
        }
        if (c == '.') {
            return ReadDot();
        }
        if (IsDigit(c) || IsLetter(c)) {
            return WordToken(ReadWordChars(c, IsDigit(c)));
        }
        bool op = c == '=' || c == '<' || c == '>' || c == '+' || c == '-';
        return Simple(op ? Token::Type::Operator : Token::Type::Junk, static_cast<char>(c));
    }
}

Token ScriptLexer::ReadLeadByte(int c) {
    int d = m_reader.Get();
    if (c == 0x81 && d == 0x94) { // the full-width number sign starts a comment line
        SkipLine();
        return Simple(Token::Type::Comment);
    }
    m_reader.Unget(d);
    return ReadMessage(c);
}

// A message runs to the end of its line and goes on over every following line that
// begins with a lead byte; the lines are joined with line breaks.
Token ScriptLexer::ReadMessage(int c) {
    std::string& bytes = m_messages;
    bytes.push_back(static_cast<char>(c));
    for (;;) {
        bytes.append(m_reader.TakeLineBytes());
        int x = m_reader.Get();
        if (x == ScriptReader::kEnd) {
            break;
        }
        if (x != '\n') {
            bytes.push_back(static_cast<char>(x));
            continue;
        }
        int y = m_reader.Get();
        if (!IsSjisLeadByte(static_cast<unsigned char>(y))) {
            m_reader.Unget(y);
            break;
        }
        bytes.push_back('\n');
        bytes.push_back(static_cast<char>(y));
    }
    m_pendingEol = true;
    Token t;
    t.type = Token::Type::Text;
    bytes.push_back('\0'); // messages never hold a 0 byte: the text ends at the first
    return t;
}

// "/" alone is a stray character, "////" a comment line and any other "//" a comment
// that is dropped with the rest of its line. Returns false when nothing is returned.
bool ScriptLexer::ReadSlash(Token& token) {
    int d = m_reader.Get();
    if (d != '/') {
        m_reader.Unget(d);
        token = Simple(Token::Type::Junk, '/');
        return true;
    }
    int e = m_reader.Get();
    if (e == '/') {
        int f = m_reader.Get();
        if (f == '/') {
            SkipLine();
            token = Simple(Token::Type::Comment);
            return true;
        }
        m_reader.Unget(f);
    } else {
        m_reader.Unget(e);
    }
    SkipLine();
    return false;
}

Token ScriptLexer::ReadDot() {
    int c = m_reader.Get();
    if (IsLetter(c) || c == '_') {
        return ReadKeyword(c);
    }
    if (IsDigit(c)) {
        return WordToken(ReadWordChars(c, true));
    }
    return Simple(Token::Type::Junk, static_cast<char>(c));
}

Token ScriptLexer::ReadKeyword(int c) {
    std::u16string_view name = ReadWordChars(c, false);
    // Keywords are three or four ASCII characters: compared packed into one number.
    uint32_t packed = name.size() <= 4 ? Pack(name) : 0;
    for (size_t i = 0; i < kKeywords.size(); ++i) {
        const Keyword& k = kKeywords[i];
        if (kPackedKeywords[i] == packed) {
            Token t;
            t.type = Token::Type::Keyword;
            t.kind = k.kind;
            t.shape = k.shape;
            return t;
        }
    }
    RaiseScriptError(m_reader.Line(), u"コマンド名が違います。");
}

// Reads a word that starts with `c`: digits only for a number, otherwise the word
// characters, upper-cased.
std::u16string_view ScriptLexer::ReadWordChars(int c, bool digitsOnly) {
    auto accept = [digitsOnly](int x) { return digitsOnly ? IsDigit(x) : IsWordChar(x); };
    auto room = [this](size_t used, size_t more) {
        if (used + more > m_wordRoom) {
            size_t size = std::max<size_t>({64, 2 * m_wordRoom, used + more});
            auto grown = std::make_unique_for_overwrite<char16_t[]>(size);
            std::copy_n(m_word.get(), used, grown.get());
            m_word = std::move(grown);
            m_wordRoom = size;
        }
    };
    size_t n = 0;
    room(0, 1);
    m_word[n++] = Upper(c);
    for (;;) {
        // Whole runs are taken from the text at once; a pushed-back character comes
        // through Get.
        bool fromText = !m_reader.HasPushedBack();
        std::string_view run = m_reader.TakeWhile(accept);
        room(n, run.size() + 1);
        for (char b : run) {
            m_word[n++] = Upper(static_cast<unsigned char>(b));
        }
        if (fromText) {
            // The run stopped at a character it does not take, or at the end.
            return std::u16string_view(m_word.get(), n);
        }
        int x = m_reader.Get();
        if (!accept(x)) {
            m_reader.Unget(x);
            return std::u16string_view(m_word.get(), n);
        }
        m_word[n++] = Upper(x);
    }
}

// Drops the rest of the line but leaves its line break to be read as the line end.
void ScriptLexer::SkipLine() {
    for (;;) {
        int x = m_reader.Get();
        if (x == ScriptReader::kEnd) {
            return;
        }
        if (x == '\n') {
            m_reader.Unget(x);
            return;
        }
    }
}

} // namespace velmor::TextScript
