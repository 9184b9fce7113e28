#include "platform/font/Font.h"

#include "lib/Text.h"
#include "platform/font/FaceSubstitution.h"
#include "platform/font/FontLibrary.h"

#include FT_TRUETYPE_TABLES_H
#include FT_SIZES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace velmor {
namespace {

// The characters' caches are dropped when they grow past this, so text that walks all
// of Unicode cannot make them grow without end.
constexpr size_t kMaxCached = 8192;

bool IsControl(char32_t ch) {
    return ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
}

bool IsDrawable(char32_t ch) {
    return !IsControl(ch) && ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF);
}

// The width a cell keeps when no face has the character: the text views' own rule.
int CellWidth(char32_t ch, int height) {
    bool half = ch < 0x100 || (ch >= 0xFF61 && ch <= 0xFF9F);
    return half ? height / 2 : height;
}

// Ascent and descent in font units of the box a cell holds. The Windows faces the game
// was made with have an em square exactly as tall as their cell, so a full-width
// character is as wide as the font is high; the OS/2 table's typographic ascender and
// descender give that box in the Japanese faces (IPA, Noto CJK), where the clipping box
// (usWinAscent, usWinDescent) is taller and would shrink every glyph.
std::pair<long, long> CellMetrics(FT_Face face) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->sTypoAscender - os2->sTypoDescender > 0)
        return {os2->sTypoAscender, -os2->sTypoDescender};
    if (face->ascender - face->descender > 0)
        return {face->ascender, -face->descender};
    long em = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    return {em * 880 / 1000, em * 120 / 1000};
}

// A size of `face` whose ascent plus descent is `height` pixels, like a font made from a
// LOGFONT of that (positive) height.
FT_Size SizeFace(FT_Face face, int height) {
    FT_Size size = nullptr;
    if (FT_New_Size(face, &size) != 0)
        return nullptr;
    FT_Activate_Size(size);
    auto [ascent, descent] = CellMetrics(face);
    double em = face->units_per_EM > 0 ? face->units_per_EM : ascent + descent;
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
    request.height = std::max(1L, std::lround(height * 64.0 * em / (ascent + descent)));
    if (FT_Request_Size(face, &request) != 0) {
        FT_Done_Size(size);
        return nullptr;
    }
    return size;
}

bool Covered(const FT_Bitmap& bitmap, const uint8_t* row, unsigned x) {
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case FT_PIXEL_MODE_GRAY:
        return row[x] * 2 >= std::max(1, bitmap.num_grays - 1);
    case FT_PIXEL_MODE_BGRA:
        return row[x * 4 + 3] >= 128;
    default:
        return false;
    }
}

// Copies the covered pixels of a rendered glyph whose top-left lands at (left, top),
// keeping inside width x height.
void Blit(const FT_Bitmap& bitmap, long long left, long long top, uint8_t* image, int pitch,
          int width, int height) {
    const int rows = static_cast<int>(bitmap.rows);
    const uint8_t* first = bitmap.buffer;
    if (bitmap.pitch < 0)
        first -= static_cast<long long>(bitmap.pitch) * (rows - 1);
    const long long x0 = std::max(0LL, -left);
    const long long x1 = std::min<long long>(bitmap.width, width - left);
    for (int r = 0; r < rows; ++r) {
        const long long y = top + r;
        if (y < 0 || y >= height)
            continue;
        const uint8_t* src = first + static_cast<long long>(r) * bitmap.pitch;
        uint8_t* dst = image + y * pitch;
        for (long long x = x0; x < x1; ++x) {
            if (Covered(bitmap, src, static_cast<unsigned>(x)))
                dst[left + x] = Font::kCovered;
        }
    }
}

} // namespace

struct Font::Impl {
    struct Sized {
        FaceLocation where;
        FT_Face face = nullptr;
        FT_Size size = nullptr;
    };
    // Which face draws a character and its glyph there; face -1: none has it.
    struct Glyph {
        int face = -1;
        FT_UInt index = 0;
    };

    std::shared_ptr<FontLibrary> library;
    int height = 0;
    int ascent = 0;
    std::vector<Sized> faces; // [0] the face asked for, then fallbacks as characters need
    std::unordered_map<char32_t, Glyph> glyphs;
    std::unordered_map<char32_t, int> advances;

    ~Impl() {
        for (Sized& s : faces)
            FT_Done_Size(s.size);
    }

    int FaceFor(const FaceLocation& where);
    Glyph Lookup(char32_t ch);
    FT_GlyphSlot Load(char32_t ch, FT_Int32 flags);
};

int Font::Impl::FaceFor(const FaceLocation& where) {
    for (size_t i = 0; i < faces.size(); ++i) {
        if (faces[i].where == where)
            return static_cast<int>(i);
    }
    FT_Face face = library->OpenFace(where);
    FT_Size size = face ? SizeFace(face, height) : nullptr;
    if (!size)
        return -1;
    faces.push_back({where, face, size});
    return static_cast<int>(faces.size() - 1);
}

Font::Impl::Glyph Font::Impl::Lookup(char32_t ch) {
    auto it = glyphs.find(ch);
    if (it != glyphs.end())
        return it->second;
    Glyph glyph;
    if (IsDrawable(ch)) {
        if (FT_UInt index = FT_Get_Char_Index(faces[0].face, ch)) {
            glyph = {0, index};
        } else if (const FaceLocation* other = library->FindFallback(faces[0].where, ch)) {
            int face = FaceFor(*other);
            if (face >= 0)
                glyph = {face, FT_Get_Char_Index(faces[face].face, ch)};
        }
    }
    if (glyphs.size() >= kMaxCached)
        glyphs.clear();
    glyphs.emplace(ch, glyph);
    return glyph;
}

FT_GlyphSlot Font::Impl::Load(char32_t ch, FT_Int32 flags) {
    Glyph glyph = Lookup(ch);
    if (glyph.face < 0)
        return nullptr;
    Sized& sized = faces[glyph.face];
    FT_Activate_Size(sized.size);
    if (FT_Load_Glyph(sized.face, glyph.index, flags) != 0)
        return nullptr;
    return sized.face->glyph;
}

std::unique_ptr<Font> Font::Open(std::u16string_view face, int height) {
    auto library = FontLibrary::Instance();
    const FaceLocation* found = library ? library->Resolve(FaceSubstitution(face)) : nullptr;
    if (!found)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->library = library;
    impl->height = std::clamp(height, 1, kMaxHeight);
    if (impl->FaceFor(*found) != 0)
        return nullptr;
    auto [ascent, descent] = CellMetrics(impl->faces[0].face);
    impl->ascent =
        static_cast<int>(std::lround(double(impl->height) * ascent / (ascent + descent)));
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

Font::Font(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

Font::~Font() = default;

int Font::Height() const {
    return m_impl->height;
}

int Font::Ascent() const {
    return m_impl->ascent;
}

std::u16string Font::FamilyName() const {
    return Utf8ToUtf16(m_impl->faces[0].where.family);
}

const std::string& Font::FilePath() const {
    return m_impl->faces[0].where.file;
}

int Font::FaceIndex() const {
    return m_impl->faces[0].where.index;
}

int Font::Advance(char32_t ch) {
    auto it = m_impl->advances.find(ch);
    if (it != m_impl->advances.end())
        return it->second;
    int advance = 0;
    if (!IsControl(ch)) {
        // Hinted for monochrome, as drawn, so the width is whole pixels.
        FT_GlyphSlot slot = m_impl->Load(ch, FT_LOAD_TARGET_MONO);
        advance = slot ? static_cast<int>((slot->advance.x + 32) >> 6) : CellWidth(ch, Height());
    }
    if (m_impl->advances.size() >= kMaxCached)
        m_impl->advances.clear();
    m_impl->advances.emplace(ch, advance);
    return advance;
}

void Font::Render(char32_t ch, uint8_t* image, int pitch, int width, int height) {
    if (!image || width <= 0 || height <= 0 || std::abs(static_cast<long long>(pitch)) < width)
        return;
    for (int y = 0; y < height; ++y)
        std::memset(image + static_cast<long long>(y) * pitch, 0, width);
    FT_GlyphSlot slot = m_impl->Load(ch, FT_LOAD_TARGET_MONO);
    if (!slot)
        return;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return;
    Blit(slot->bitmap, slot->bitmap_left, static_cast<long long>(m_impl->ascent) - slot->bitmap_top,
         image, pitch, width, height);
}

} // namespace velmor
