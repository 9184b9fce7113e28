/*
 * Implements the event-driven parser. Parse builds an XmlParser, and Run alternates two steps:
 * Content gathers text up to the next "<", then Markup dispatches on the unit after it to the tag,
 * comment, CDATA, declaration or processing-instruction readers. All input goes through Read and
 * Unread, which fold CR LF into one line feed, keep a push-back stack and count lines. Findings
 * reach the caller through the Call* wrappers. A handler's false throws Stopped and a syntax
 * problem throws SyntaxError; Run turns either into a result code. Entities live in one map, and
 * every expansion counts against one limit per document.
 */
#include "xml/XmlParser.h"

namespace velmor::XML {

namespace {

// Thrown inside the parser and turned into its result by Run; nothing escapes Parse.
struct SyntaxError {};
// Thrown when a handler answers false, so the parse unwinds from any depth straight to Run.
struct Stopped {};

// ASCII letters, digits, "_", ":" and every unit from 256 up make a name. "-", "." and units 128
// to 255 do not, so "a-b" is read as the name "a" followed by "-b".
bool IsNameChar(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           c == u'_' || c == u':' || c >= 256;
}

// Unlike IsLineSpace, this counts a carriage return as space, so SkipSpace passes over a lone CR.
bool IsSpace(char16_t c) {
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

// Trimming a text line leaves a carriage return alone, as only tab, line feed and space
// count there.
bool IsLineSpace(char16_t c) {
    return c == u'\t' || c == u'\n' || c == u' ';
}

// A lone CR counts as a line end as well as LF; a CR LF pair has already become one LF in Read and
// so counts once.
bool IsLineEnd(char16_t c) {
    return c == u'\n' || c == u'\r';
}

bool EndsWith(const std::u16string& text, std::u16string_view tail) {
    return text.size() >= tail.size() &&
           std::u16string_view(text).substr(text.size() - tail.size()) == tail;
}

} // namespace

// One parser per call, so line numbers, declared entities, depth and the expansion count never
// carry over from one document to the next.
int32_t Parse(IReader& source, const XmlHandler& handlers, void* context, bool trimLines) {
    XmlParser parser(source, handlers, context, trimLines);
    return parser.Run();
}

XmlParser::XmlParser(IReader& source, const XmlHandler& handlers, void* context, bool trimLines)
    : m_source(source), m_handlers(handlers), m_pContext(context), m_bTrimLines(trimLines) {
    m_pushBack.reserve(10);
    // Seeded before any input so the five names resolve without a DOCTYPE. EntityDeclaration uses
    // emplace, which keeps an existing key, so a document cannot redefine them.
    m_entities = {{u"lt", u"<"}, {u"gt", u">"}, {u"amp", u"&"}, {u"quot", u"\""}, {u"apos", u"'"}};
}

int32_t XmlParser::Run() {
    try {
        // Called before any input is read; false ends the parse without reading.
        if (!m_handlers.startDocument(*this, m_pContext)) {
            return kParseStopped;
        }
        // Content returns false only at the end of the input, so each turn of the loop has just
        // consumed a "<" and Markup reads what follows it.
        while (Content()) {
            Markup();
        }
        // Elements still open at the end make an error. CallEnd never takes the depth below zero,
        // so surplus end tags still end in kParseDone.
        return m_nDepth == 0 ? kParseDone : kParseError;
    } catch (const SyntaxError&) {
        return kParseError;
    } catch (const Stopped&) {
        return kParseStopped;
    }
}

// --- reading units ---

char16_t XmlParser::ReadSource() {
    // The unit read after a lone CR must come back before the reader is asked again, or it would
    // be lost.
    if (m_pending) {
        char16_t c = *m_pending;
        m_pending.reset();
        return c;
    }
    // A zero unit is taken as the end of the input everywhere in the parser.
    return m_source.GetChar();
}

char16_t XmlParser::Read() {
    char16_t c;
    // The stack is last in, first out. Its units were already folded when first read, so they skip
    // the CR handling.
    if (!m_pushBack.empty()) {
        c = m_pushBack.back();
        m_pushBack.pop_back();
    } else {
        c = ReadSource();
        // "a\r\nb" reads as 'a', '\n', 'b'. "a\rb" reads as 'a', '\r', then 'b' from m_pending.
        if (c == u'\r') {
            // CR LF is one line feed; a lone CR stays and the unit after it waits.
            char16_t next = ReadSource();
            if (next == u'\n') {
                c = u'\n';
            } else {
                m_pending = next;
            }
        }
    }
    // Lines are counted per unit returned, pushed-back units included, which is why Unread takes
    // the count back.
    if (IsLineEnd(c)) {
        ++m_nLine;
    }
    return c;
}

void XmlParser::Unread(char16_t c) {
    if (IsLineEnd(c)) {
        --m_nLine;
    }
    m_pushBack.push_back(c);
}

// Always reads one unit too many and returns it, so the caller meets the first non-space unit, or
// the end, itself.
void XmlParser::SkipSpace() {
    char16_t c = Read();
    while (IsSpace(c)) {
        c = Read();
    }
    Unread(c);
}

// Returns an empty name when the next unit is not a name unit; callers that need a name test for
// that.
std::u16string XmlParser::ReadName() {
    std::u16string name;
    char16_t c = Read();
    while (IsNameChar(c)) {
        name.push_back(c);
        c = Read();
    }
    Unread(c);
    return name;
}

// Reads one unit, which must be `wanted`.
char16_t XmlParser::Expect(char16_t wanted) {
    if (Read() != wanted) {
        throw SyntaxError{};
    }
    return wanted;
}

// --- content ---

// Collects text up to the next "<"; false at the end of the input.
bool XmlParser::Content() {
    // `line` holds the raw units of the current line; `collected` holds the lines FinishLine has
    // already finished.
    std::u16string line;
    std::u16string collected;
    for (;;) {
        char16_t c = Read();
        // Text still in `line` or `collected` here is dropped without a text event, so text after
        // the last markup is never reported.
        if (c == 0) {
            return false;
        }
        // Every unit up to ";" is taken as the name: "&lt;" gives "<". With no ";" before the end,
        // the zero is pushed back so the next turn ends the content.
        if (c == u'&') {
            std::u16string name;
            for (c = Read(); c != u';' && c != 0; c = Read()) {
                name.push_back(c);
            }
            if (c == 0) {
                Unread(c);
            }
            AppendEntity(line, name);
        } else if (c == u'\n') {
            FinishLine(line, collected, true);
        } else if (c == u'<') {
            FinishLine(line, collected, false);
            // Text before the first start tag is never reported, nor is empty text.
            if (m_bStarted && !collected.empty()) {
                CallText(collected);
            }
            return true;
        } else {
            line.push_back(c);
        }
    }
}

void XmlParser::FinishLine(std::u16string& line, std::u16string& collected, bool lineFeed) const {
    // Example with trimming: the lines "  a ", "" and " b" before "<" give "a\nb". Blank lines
    // vanish, and a line feed goes only between kept lines.
    if (m_bTrimLines) {
        size_t first = 0;
        size_t last = line.size();
        while (first < last && IsLineSpace(line[first])) {
            ++first;
        }
        while (last > first && IsLineSpace(line[last - 1])) {
            --last;
        }
        if (first < last) {
            if (!collected.empty()) {
                collected.push_back(u'\n');
            }
            collected.append(line, first, last - first);
        }
    } else {
        // Without trimming, the line feed is restored and a line is kept whole, edge spaces
        // included, if any unit is not tab, LF or space. "  x  \n" is kept as is; "   \n" is
        // dropped.
        if (lineFeed) {
            line.push_back(u'\n');
        }
        for (char16_t c : line) {
            if (!IsLineSpace(c)) {
                collected += line;
                break;
            }
        }
    }
    line.clear();
}

// --- markup ---

void XmlParser::Markup() {
    // Taken after the "<" but before the rest of the markup, so a handler can name the line where
    // a tag spread over several lines began.
    m_nConstructLine = m_nLine;
    char16_t c = Read();
    if (c == u'?') {
        ProcessingInstruction();
    } else if (c == u'!') {
        Declaration();
    } else if (c == u'/') {
        EndTag();
    } else {
        // Put back so StartTag can skip space and read the name; "< a>" is accepted.
        Unread(c);
        StartTag();
    }
}

void XmlParser::ProcessingInstruction() {
    // Taken whole up to the first ">", wherever it falls, and passed to otherMarkup with its "<?".
    std::u16string markup = u"<?";
    char16_t c;
    do {
        c = Read();
        if (c == 0) {
            throw SyntaxError{};
        }
        markup.push_back(c);
    } while (c != u'>');
    CallOther(markup);
}

void XmlParser::Declaration() {
    char16_t c = Read();
    // "<!-" must be followed by a second "-"; anything else is a syntax error.
    if (c == u'-') {
        Expect(u'-');
        Comment();
    } else if (c == u'[') {
        CData();
    } else {
        Unread(c);
        // The DOCTYPE's root name is read and discarded. Other declarations are skipped without a
        // subset, so "[" in them is an ordinary unit.
        if (ReadName() == u"DOCTYPE") {
            SkipSpace();
            ReadName();
            SkipDeclaration(true);
        } else {
            SkipDeclaration(false);
        }
    }
}

void XmlParser::Comment() {
    // The size test keeps the opening dashes from closing: "<!-->" (5 units) and "<!--->" (6) go
    // on, while "<!---->" (7) ends.
    std::u16string markup = u"<!--";
    do {
        char16_t c = Read();
        if (c == 0) {
            throw SyntaxError{};
        }
        markup.push_back(c);
    } while (markup.size() < 7 || !EndsWith(markup, u"-->"));
    CallOther(markup);
}

void XmlParser::CData() {
    for (char16_t c : std::u16string_view(u"CDATA[")) {
        Expect(c);
    }
    std::u16string text;
    size_t brackets = 0; // "]" units read in a row, not counting those of entity values
    for (;;) {
        char16_t c = Read();
        if (c == 0) {
            throw SyntaxError{};
        }
        // The two "]" already appended are cut off: "<![CDATA[a]]>" gives "a", and "a]]]>" gives
        // "a]". A ">" after fewer brackets stays text.
        if (c == u'>' && brackets >= 2) {
            text.resize(text.size() - 2);
            break;
        }
        // References are expanded here too. Because the count restarts, "]&x;]>" does not close
        // the section.
        if (c == u'&') {
            AppendReference(text);
            brackets = 0;
            continue;
        }
        brackets = c == u']' ? brackets + 1 : 0;
        text.push_back(c);
    }
    // Reported as its own text event, even before the first element, since no m_bStarted test
    // applies here.
    CallText(text);
}

// A declaration other than an internal subset ("<!DOCTYPE root>", "<!DOCTYPE root SYSTEM
// "file">", "<!ELEMENT ...>") is skipped up to its ">", quoted parts included, and the
// text after it is content again. A DOCTYPE's "[" opens its internal subset.
void XmlParser::SkipDeclaration(bool allowSubset) {
    for (;;) {
        char16_t c = Read();
        if (c == 0) {
            throw SyntaxError{};
        }
        if (c == u'>') {
            return;
        }
        if (c == u'[' && allowSubset) {
            InternalSubset();
            return;
        }
        // Quoted parts are passed over whole, so a ">" or "[" inside quotes ends nothing.
        if (c == u'"' || c == u'\'') {
            char16_t q = c;
            for (c = Read(); c != q; c = Read()) {
                if (c == 0) {
                    throw SyntaxError{};
                }
            }
        }
    }
}

void XmlParser::InternalSubset() {
    for (;;) {
        SkipSpace();
        char16_t c = Read();
        // "]", optional space and ">" close the DOCTYPE.
        if (c == u']') {
            SkipSpace();
            Expect(u'>');
            return;
        }
        if (c != u'<') {
            throw SyntaxError{};
        }
        Expect(u'!');
        c = Read();
        // A comment in the subset is skipped up to its first ">", whether or not "--" comes before
        // it.
        if (c == u'-') {
            for (c = Read(); c != u'>'; c = Read()) {
                if (c == 0) {
                    throw SyntaxError{};
                }
            }
            continue;
        }
        Unread(c);
        EntityDeclaration();
    }
}

void XmlParser::EntityDeclaration() {
    // Only the form <!ENTITY name "value"> is accepted. "%" gives an empty name, and SYSTEM or
    // PUBLIC leave no quote after the name; both are errors.
    if (ReadName() != u"ENTITY") {
        throw SyntaxError{};
    }
    SkipSpace();
    std::u16string name = ReadName();
    if (name.empty()) {
        throw SyntaxError{};
    }
    SkipSpace();
    char16_t quote = Read();
    if (quote != u'"' && quote != u'\'') {
        throw SyntaxError{};
    }
    // References inside the value are expanded now and count toward the limit, and the expanded
    // text is stored. With a = "xx" and b = "&a;&a;", declaring b counts 4, and each later &b;
    // counts 4 more.
    std::u16string value = QuotedValue(quote);
    SkipSpace();
    Expect(u'>');
    // The first definition wins.
    m_entities.emplace(std::move(name), std::move(value));
}

void XmlParser::EndTag() {
    SkipSpace();
    std::u16string name = ReadName();
    if (name.empty()) {
        throw SyntaxError{};
    }
    // Space may come before the name but not between the name and ">".
    Expect(u'>');
    CallEnd(name);
}

void XmlParser::StartTag() {
    SkipSpace();
    std::u16string name = ReadName();
    if (name.empty()) {
        throw SyntaxError{};
    }
    XmlAttributeList attributes;
    for (;;) {
        SkipSpace();
        char16_t c = Read();
        if (c == u'>') {
            CallStart(name, attributes);
            return;
        }
        if (c == u'/') {
            Expect(u'>');
            // "<a/>" gives the handler the same start and end events as "<a></a>".
            CallStart(name, attributes);
            CallEnd(name);
            return;
        }
        if (c == 0) {
            throw SyntaxError{};
        }
        if (IsNameChar(c)) {
            Unread(c);
            Attribute(attributes);
        }
        // Any other unit inside a tag is passed over.
    }
}

void XmlParser::Attribute(XmlAttributeList& attributes) {
    std::u16string name = ReadName();
    // Space is allowed on both sides of "=". Duplicate names are all kept, in order.
    SkipSpace();
    Expect(u'=');
    SkipSpace();
    char16_t quote = Read();
    if (quote != u'"' && quote != u'\'') {
        throw SyntaxError{};
    }
    std::u16string value = QuotedValue(quote);
    attributes.emplace_back(std::move(name), std::move(value));
}

// A value ends at its closing quote, and also at a tab, a line break or the end of the
// input (which the caller then meets).
std::u16string XmlParser::QuotedValue(char16_t quote) {
    std::u16string value;
    for (;;) {
        char16_t c = Read();
        if (c == 0) {
            // The zero is put back so the caller meets the end; in StartTag and EntityDeclaration
            // that becomes a syntax error.
            Unread(c);
            return value;
        }
        // Example: x="a<TAB>b" ends the value at "a".
        if (c == quote || c == u'\t' || IsLineEnd(c)) {
            return value;
        }
        if (c == u'&') {
            AppendReference(value);
        } else {
            value.push_back(c);
        }
    }
}

// After "&" in a value or a CDATA section: a name and ";" is a reference and is
// replaced; anything else is kept as written.
void XmlParser::AppendReference(std::u16string& out) {
    // "&amp;" becomes "&". "& x" has an empty name, so "&" is kept and the space read again. In
    // "&#65;" the "#" is not a name unit, so it is kept as written.
    std::u16string name = ReadName();
    char16_t c = Read();
    if (c == u';') {
        AppendEntity(out, name);
        return;
    }
    Unread(c);
    out.push_back(u'&');
    out += name;
}

void XmlParser::AppendEntity(std::u16string& out, const std::u16string& name) {
    auto it = m_entities.find(name);
    // An unknown name expands to "?" and counts one unit.
    std::u16string_view value = it == m_entities.end() ? u"?" : std::u16string_view(it->second);
    m_nExpanded += value.size();
    // The total covers content, attribute values, CDATA and declarations together. It is checked
    // before appending, so the output never grows past kMaxExpansion (4,194,304 units).
    if (m_nExpanded > kMaxExpansion) {
        throw SyntaxError{};
    }
    out += value;
}

// --- handlers ---

void XmlParser::CallText(const std::u16string& text) {
    if (!m_handlers.text(*this, m_pContext, text)) {
        throw Stopped{};
    }
}

void XmlParser::CallStart(const std::u16string& name, XmlAttributeList& attributes) {
    // Set before the handler runs, so text after the first start tag is reported. The depth rises
    // for self-closing tags too, and CallEnd takes that back at once.
    m_bStarted = true;
    ++m_nDepth;
    if (!m_handlers.startElement(*this, m_pContext, name, attributes)) {
        throw Stopped{};
    }
}

void XmlParser::CallEnd(const std::u16string& name) {
    // An end tag with nothing open still goes to the handler.
    if (m_nDepth > 0) {
        --m_nDepth;
    }
    if (!m_handlers.endElement(*this, m_pContext, name)) {
        throw Stopped{};
    }
}

void XmlParser::CallOther(const std::u16string& markup) {
    if (!m_handlers.otherMarkup(*this, m_pContext, markup)) {
        throw Stopped{};
    }
}

} // namespace velmor::XML
