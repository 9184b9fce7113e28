// The event-driven XML parser: it reads units from an IReader and reports what it
// finds through a table of five handlers. It understands elements, attributes, text,
// the five predefined entities, entities declared in an internal DOCTYPE subset, CDATA
// sections, comments and processing instructions. It does not validate, and end tags
// are not compared with their start tags.
#pragma once

#include "xml/IReader.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmor::XML {

// One attribute: name and value. Elements keep them in document order, duplicates too.
using XmlAttribute = std::pair<std::u16string, std::u16string>;
using XmlAttributeList = std::vector<XmlAttribute>;

class XmlParser;

// The five handlers. Each gets the parser and the caller's context; false stops the parse.
struct XmlHandler {
    bool (*startDocument)(XmlParser& parser, void* context);
    bool (*text)(XmlParser& parser, void* context, const std::u16string& text);
    bool (*startElement)(XmlParser& parser, void* context, const std::u16string& name,
                         XmlAttributeList& attributes);
    bool (*endElement)(XmlParser& parser, void* context, const std::u16string& name);
    // The whole text of a comment ("<!--" ... "-->") or processing instruction ("<?" ... ">").
    bool (*otherMarkup)(XmlParser& parser, void* context, const std::u16string& markup);
};

// What Parse returns.
enum ParseResult : int32_t {
    kParseDone = 0,    // the input ended with every element closed
    kParseStopped = 1, // a handler answered false
    kParseError = 2,   // a syntax error, an unexpected end, or elements left open
};

// Parses the whole source. With `trimLines`, text is trimmed line by line and the
// non-empty lines joined by line feeds (the mode of "config.xml"); without it, lines are
// kept as they are and only lines of nothing but white space are dropped.
int32_t Parse(IReader& source, const XmlHandler& handlers, void* context, bool trimLines);

// The parser's state for one parse. Callers use Parse(); handlers may ask for the line.
class XmlParser {
public:
    // Entity references may expand to at most this many units in one document, so that
    // nested declarations ("a billion laughs") cannot take the memory; more is an error.
    static constexpr size_t kMaxExpansion = size_t{1} << 22;

    XmlParser(IReader& source, const XmlHandler& handlers, void* context, bool trimLines);
    int32_t Run();

    // The current line, from 1, and the line where the current markup began.
    int32_t Line() const { return m_nLine; }
    int32_t ConstructLine() const { return m_nConstructLine; }

private:
    char16_t ReadSource();
    char16_t Read();
    void Unread(char16_t c);
    void SkipSpace();
    std::u16string ReadName();
    char16_t Expect(char16_t wanted);

    bool Content();
    void FinishLine(std::u16string& line, std::u16string& collected, bool lineFeed) const;
    void Markup();
    void ProcessingInstruction();
    void Declaration();
    void Comment();
    void CData();
    void SkipDeclaration(bool allowSubset);
    void InternalSubset();
    void EntityDeclaration();
    void EndTag();
    void StartTag();
    void Attribute(XmlAttributeList& attributes);
    std::u16string QuotedValue(char16_t quote);
    void AppendReference(std::u16string& out);
    void AppendEntity(std::u16string& out, const std::u16string& name);

    void CallText(const std::u16string& text);
    void CallStart(const std::u16string& name, XmlAttributeList& attributes);
    void CallEnd(const std::u16string& name);
    void CallOther(const std::u16string& markup);

    IReader& m_source;
    const XmlHandler& m_handlers;
    void* m_pContext;
    bool m_bTrimLines;
    std::vector<char16_t> m_pushBack;
    std::optional<char16_t> m_pending; // a unit read after a carriage return
    int32_t m_nLine = 1;
    int32_t m_nConstructLine = 1;
    std::map<std::u16string, std::u16string> m_entities;
    size_t m_nExpanded = 0;
    size_t m_nDepth = 0;     // elements open
    bool m_bStarted = false; // the first element has begun
};

} // namespace velmor::XML
