// The font object of the text views: a face at a height, the font that draws it and the
// one four times larger that anti-aliasing draws with, and the 8-bit scratch image the
// glyphs are drawn into before they are composed into a 32-bit surface.
//
// Shared by reference count (held by ComPtr; the count starts at 1 for the creator).
// Text is drawn between Begin and End on a glyph context; the font counts the begins it
// has handed out, and changing the face or dropping the last reference while any is
// open is a programming error that the assertion box reports. Main thread only.
#pragma once

#include "dxdraw/DeviceContext.h"
#include "dxdraw/DxImage.h"
#include "dxdraw/GlyphCache.h"
#include "lib/ComPtr.h"
#include "lib/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velmor {
class Font;
}

namespace velmor::DxDraw {

class DxSurface32;

// The font the game asks for, with the fields and defaults of the Windows record of
// that name. Heights are cell heights in pixels.
struct LOGFONTW {
    static constexpr size_t kFaceChars = 32; // with the terminating 0

    int32_t height = 16;
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 400;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 1; // the default character set
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 1; // 0 once a face is set
    char16_t faceName[kFaceChars] = u"ＭＳ 明朝";

    std::u16string_view Face() const { return faceName; }
};

// What Begin fills in for one drawer of text (a text state): the mode, the surface
// glyphs are composed into and the scratch image's drawing context while begun.
struct GlyphContext {
    bool antialias = false;
    DxSurface32* target = nullptr; // not owned
    DeviceContext* hdc = nullptr;  // the scratch image's, while begun
    Font* fontBefore = nullptr;    // what the scratch context had selected before
    char32_t lastChar = 0;         // the last character drawn into the scratch image
    int32_t begins = 0;            // this context's open begins on the font
};

class TextFont {
public:
    // Cell heights outside 1 to kMaxHeight are taken as the nearest of them, which keeps
    // the scratch image of the large font within bounds.
    static constexpr int32_t kMaxHeight = 512;

    // A font of the default record (16 pixels, "ＭＳ 明朝").
    static ComPtr<TextFont> Create();

    TextFont(const TextFont&) = delete;
    TextFont& operator=(const TextFont&) = delete;

    uint32_t AddRef() { return ++m_nRefCount; }
    // The last reference deletes the font; every begin must have ended by then.
    uint32_t Release();

    // Asks for `face` (the default Japanese face when empty) at cell height `height`
    // and makes the fonts and the scratch image anew. Not while begun (assertion).
    void SetFace(std::u16string_view face, int32_t height);

    // Opens drawing for `ctx`: its first begin stores the mode and target surface and
    // attaches the scratch image's context with the font of the mode selected. Every
    // begin counts; the context's last End puts the context back.
    void Begin(GlyphContext& ctx, DxSurface32* target, bool antialias);
    void End(GlyphContext& ctx);

    // Composes `ch` in `colour` (0x00BBGGRR) into the context's target with the cell
    // of width × height at (x, y), cut to the target surface; `changed` gets the
    // rectangle written (empty when none). Nothing happens outside a begin.
    void RenderGlyph(GlyphContext& ctx, int32_t x, int32_t y, char32_t ch, uint32_t colour,
                     int32_t width, int32_t height, RECT& changed);
    // The width text measurement gives `ch` in the context's mode: the large font's
    // divided by 4 when anti-aliasing. Outside a begin, the normal font's.
    int32_t Measure(const GlyphContext& ctx, char32_t ch);

    const LOGFONTW& GetLogFont() const { return m_logFont; }
    // The installed family the face was found as (e.g. u"IPAMincho"); empty when no
    // font could be opened.
    std::u16string GetFamilyName() const;
    int32_t GetHeight() const { return m_logFont.height; }
    int32_t GetBeginCount() const { return m_nBeginCount; }
    GlyphCache& Cache() { return m_cache; }
    const DxImage* GetScratch() const { return m_pScratch.get(); }

private:
    TextFont();
    ~TextFont();

    void MakeFonts();
    Font* FontFor(bool antialias) const;
    const GlyphCache::Glyph* Rasterise(GlyphContext& ctx, char32_t ch, int32_t width,
                                       int32_t height);

    LOGFONTW m_logFont;
    std::unique_ptr<DxImage> m_pScratch;
    std::unique_ptr<Font> m_pNormal;
    std::unique_ptr<Font> m_pLarge;
    GlyphCache m_cache;
    int32_t m_nRefCount = 1;
    int32_t m_nBeginCount = 0;
};

} // namespace velmor::DxDraw
