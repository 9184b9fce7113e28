// A font as the text views use it: a face named as the game names it ("ＭＳ 明朝",
// "ＭＳ ゴシック" or a name from the font list) at a cell height in pixels, drawing one
// character at a time as monochrome coverage into an 8-bit image.
//
// Faces the machine lacks are substituted (see FaceSubstitution.h): a Japanese face is
// always chosen while one is installed, and a character the face lacks is drawn from
// another installed face that has it, never as a box. Opened faces are shared and kept
// until the process ends, so opening a font per text view is cheap.
//
// Main thread only: fonts share one FreeType library and one fontconfig configuration.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velmor {

class Font {
public:
    static constexpr int kMaxHeight = 2048; // larger cell heights are drawn at this one
    static constexpr uint8_t kCovered = 15; // the value of a covered pixel

    // Opens `face` (UTF-16, as the game asks for it; empty: the default Japanese face)
    // with cells `height` pixels tall, 1 to kMaxHeight (clamped). Null only when no
    // outline font at all can be opened on this machine.
    static std::unique_ptr<Font> Open(std::u16string_view face, int height);

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    int Height() const; // the cell height in pixels
    int Ascent() const; // the baseline's distance from the top of the cell, in pixels
    // The installed family the font draws with (UTF-16), e.g. u"IPAMincho".
    std::u16string FamilyName() const;
    // Where that face lives (UTF-8 path) and its index in the file, for code that hands
    // the same face to another rasteriser (the message boxes' user interface).
    const std::string& FilePath() const;
    int FaceIndex() const;

    // The character's width in pixels, as text measurement reports it: about half the
    // height for ASCII and half-width kana, the height for full-width characters in the
    // fixed-pitch Japanese faces. Control characters are 0 wide; a character no
    // installed face has keeps the width of a full-width or half-width cell.
    int Advance(char32_t ch);

    // Draws `ch` with the cell's top-left at the image's top-left: the image's width x
    // height pixels become kCovered where the glyph covers them and 0 elsewhere; nothing
    // outside them is written. Row y starts at image + y * pitch (a negative pitch walks
    // a bottom-up image); |pitch| must be at least width, else nothing is drawn. A space,
    // a control character or one that no installed face has leaves the image all 0.
    void Render(char32_t ch, uint8_t* image, int pitch, int width, int height);

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> m_impl;
};

} // namespace velmor
