// Picture loading: the extension order, PNG, JPEG, TIFF and BMP files made by the real
// libraries or built by hand, missing pictures, and damaged files of every length.
#include "../act/FakePlatform.h"
#include "archive/CDirArchive.h"
#include "dxdraw/DecodeJpeg.h"
#include "dxdraw/DecodePng.h"
#include "dxdraw/DecodeTiff.h"
#include "dxdraw/PictureCache.h"
#include "dxdraw/PictureLoader.h"
#include "lib/ComPtr.h"
#include "lib/Text.h"
#include "lib/WinTypes.h"
#include "misc/Error.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace velmor::DxDraw {
namespace {

using Bytes = std::vector<uint8_t>;
using Pixel = std::array<uint8_t, 4>; // B, G, R, T
using Surface = ComPtr<DxSurface32>;

// --- fixtures made with the libraries ---

void AppendPng(png_structp png, png_bytep data, png_size_t n) {
    // libpng's write callback: each chunk of output is appended to the byte vector that MakePng
    // passes as the io pointer.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Filled by position in braces, so every MakePng call lists its values in this member order.
struct PngShape {
    int width, height, colorType, depth;
    Bytes pixels; // rows packed as the PNG stores them
    std::vector<png_color> palette;
    Bytes trnsAlpha; // palette alpha entries
    bool greyTrns = false;
    int interlace = PNG_INTERLACE_NONE;
};

// Writes the whole PNG into memory through AppendPng; the returned bytes go into the folder or
// straight to a decoder.
Bytes MakePng(const PngShape& shape) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_IHDR(png, info, uint32_t(shape.width), uint32_t(shape.height), shape.depth,
                 shape.colorType, shape.interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!shape.palette.empty()) {
        png_set_PLTE(png, info, shape.palette.data(), int(shape.palette.size()));
    }
    if (!shape.trnsAlpha.empty()) {
        png_set_tRNS(png, info, shape.trnsAlpha.data(), int(shape.trnsAlpha.size()), nullptr);
    }
    png_color_16 grey{};
    if (shape.greyTrns) {
        // A tRNS chunk holding a grey value: pixels of grey level 0 become transparent and all
        // others stay opaque.
        png_set_tRNS(png, info, nullptr, 0, &grey); // grey 0 is transparent
    }
    png_write_info(png, info);
    // Row length is the pixel bytes divided by the height, so pixels must hold exactly height rows
    // of equal length; four 2-bit pixels make a one-byte row.
    size_t row = shape.pixels.size() / size_t(shape.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < shape.height; ++y) {
        rows.push_back(const_cast<uint8_t*>(shape.pixels.data()) + size_t(y) * row);
    }
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A JPEG of one colour at quality 100, so decoded pixels stay close to that colour. A grey picture
// uses g as its level and ignores r and b.
Bytes MakeJpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b, bool grey = false) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output and sets mem and size when compression finishes; the buffer is
    // copied out and then released with std::free.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    Bytes line;
    for (int x = 0; x < width; ++x) {
        // One scanline serves every row, since all rows are the same.
        grey ? line.push_back(g) : (line.push_back(r), line.push_back(g), line.push_back(b));
    }
    while (c.next_scanline < c.image_height) {
        JSAMPROW p = line.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(mem, mem + size);
    std::free(mem);
    return out;
}

struct TiffSpec {
    int width, height, samples;
    Bytes pixels;                   // 8 bits per sample, rows packed
    std::vector<uint16_t> colorMap; // 3 × 256 entries for palette pictures
    int rowsPerStrip = 1;
};

// libtiff writes to a file, so the picture is made at path and then read back whole; Put later
// writes these same bytes to the same place.
Bytes MakeTiff(const std::string& path, const TiffSpec& shape) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(shape.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(shape.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(shape.samples));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(shape.rowsPerStrip));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (shape.samples == 4) {
        // The fourth sample is declared unassociated alpha, so the colour samples are not
        // premultiplied by it.
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    if (!shape.colorMap.empty()) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        // Three tables of 256 entries each: red at the start, green at +256, blue at +512.
        TIFFSetField(tif, TIFFTAG_COLORMAP, shape.colorMap.data(), shape.colorMap.data() + 256,
                     shape.colorMap.data() + 512);
    } else {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    }
    size_t row = size_t(shape.width * shape.samples);
    for (int y = 0; y < shape.height; ++y) {
        TIFFWriteScanline(tif, const_cast<uint8_t*>(shape.pixels.data()) + size_t(y) * row,
                          uint32_t(y), 0);
    }
    TIFFClose(tif);
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A BMP file: file header, info header (height as given), palette-free pixels.
Bytes MakeBmp(int32_t width, int32_t height, uint16_t bits, const Bytes& pixels) {
    // 54 bytes: the 14-byte file header, zero except for the 'BM' signature, then the 40-byte info
    // header written at offset 14. Pixel bytes follow directly, and only width, height and bit
    // count are set here.
    Bytes v(54, 0);
    v[0] = 'B';
    v[1] = 'M';
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = bits;
    h.Write(v.data() + 14);
    v.insert(v.end(), pixels.begin(), pixels.end());
    return v;
}

// Records the last message box.
class BoxPlatform : public test::FakePlatform {
public:
    // Keeps the text, caption and flags of the box, then returns the fake platform's own answer.
    int MessageBox(std::u16string_view text, std::u16string_view caption, unsigned flags) override {
        lastText = text;
        lastCaption = caption;
        lastFlags = flags;
        return FakePlatform::MessageBox(text, caption, flags);
    }
    std::u16string lastText, lastCaption;
    unsigned lastFlags = 0;
};

// --- a folder archive in a fresh temporary folder ---

class PictureTest : public ::testing::Test {
protected:
    // The archive reads from the scratch folder. The platform is installed so that any message box
    // raised while loading reaches m_platform.
    void SetUp() override {
        m_archive = CDirArchive::Create(Utf8ToUtf16(m_dir));
        ASSERT_TRUE(m_archive);
        SetPlatform(&m_platform);
    }
    // Uninstalls the platform, since m_platform is destroyed together with the fixture.
    void TearDown() override { SetPlatform(nullptr); }

    std::string PathOf(const std::string& name) const { return m_dir + "/" + name; }
    // Parent folders are made first so that names such as sub/d.bmp can be written.
    void Put(const std::string& name, const Bytes& data) {
        std::filesystem::create_directories(std::filesystem::path(PathOf(name)).parent_path());
        std::ofstream(PathOf(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    Surface Load(const std::string& name, int optional = 0) {
        return LoadPicture(m_archive.Get(), Utf8ToUtf16(name), optional);
    }
    // The error that loading raises, or an empty one when it loads.
    ExceptionHandleT LoadError(const std::string& name) {
        // A default-constructed handle comes back when loading raises nothing.
        try {
            Load(name);
        } catch (const ExceptionHandleT& e) {
            return e;
        }
        return {};
    }

    // Declared before m_dir, which is initialised from it; members are initialised in declaration
    // order.
    test::ScratchFolder m_scratch{"velmor-pic"};
    const std::string m_dir = m_scratch.Path().string();
    ComPtr<IArchive> m_archive;
    BoxPlatform m_platform;
};

Pixel At(const Surface& s, int32_t x, int32_t y) {
    Pixel p;
    std::memcpy(p.data(), s->GetPixelAddress(x, y), 4);
    return p;
}

// Each of the four bytes is compared on its own, within the tolerance that lossy JPEG needs.
void ExpectNear(const Pixel& got, const Pixel& want, int tolerance) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i], want[i], tolerance) << "channel " << i;
    }
}

Bytes RgbPng(uint8_t r, uint8_t g, uint8_t b) {
    return MakePng({1, 1, PNG_COLOR_TYPE_RGB, 8, {r, g, b}, {}, {}});
}

TEST_F(PictureTest, TriesJpegTiffPngBmpInThatOrder) {
    // Each format holds a different colour; the first present in the order wins.
    Put("a.jpg", MakeJpeg(8, 8, 255, 0, 0));
    Put("a.png", RgbPng(0, 0, 255));
    Put("b.tif", MakeTiff(PathOf("b.tif"), {1, 1, 3, {0, 255, 0}, {}, 1}));
    Put("b.png", RgbPng(0, 0, 255));
    Put("b.bmp", MakeBmp(1, 1, 24, {9, 9, 9, 0}));
    Put("c.png", RgbPng(0, 0, 255));
    Put("c.bmp", MakeBmp(1, 1, 24, {9, 9, 9, 0}));
    Put("sub/d.bmp", MakeBmp(1, 1, 24, {9, 9, 9, 0}));
    // Folder a holds JPEG and PNG, b holds TIFF, PNG and BMP, c holds PNG and BMP. Read blue
    // first, red is {0, 0, 255, 0}, green {0, 255, 0, 0} and blue {255, 0, 0, 0}.
    ExpectNear(At(Load("a"), 0, 0), {0, 0, 255, 0}, 2);
    EXPECT_EQ(At(Load("b"), 0, 0), (Pixel{0, 255, 0, 0}));
    EXPECT_EQ(At(Load("c"), 0, 0), (Pixel{255, 0, 0, 0}));
    EXPECT_EQ(At(Load("sub/d"), 0, 0), (Pixel{9, 9, 9, 0}));
}

TEST_F(PictureTest, MissingPictureIsNullWhenOptionalAndAnErrorOtherwise) {
    // With optional 1 a missing picture gives null. Otherwise it raises an error, and no message
    // box is shown.
    EXPECT_FALSE(Load("none", 1));
    ExceptionHandleT e = LoadError("none");
    EXPECT_EQ(e.Message(), u"Script Error: file not found 'none'.");
    EXPECT_EQ(e.Source(), u"script/scr_gui");
    EXPECT_EQ(e.Line(), 573);
    EXPECT_EQ(m_platform.boxes, 0);
}

TEST_F(PictureTest, TheCacheDecodesAPictureOnceWhileItStaysAndDropsTheOldestFirst) {
    PictureCache cache(2);
    auto colour = [&](const std::string& name) {
        return At(cache.Load(m_archive.Get(), Utf8ToUtf16(name), 0), 0, 0);
    };
    Put("a.png", RgbPng(10, 0, 0));
    Put("b.png", RgbPng(20, 0, 0));
    Put("c.png", RgbPng(30, 0, 0));
    EXPECT_EQ(colour("a"), (Pixel{0, 0, 10, 0}));
    EXPECT_EQ(colour("b"), (Pixel{0, 0, 20, 0}));
    // Changed files show only once their pictures have left the cache: "a", used again,
    // stays over "b", which "c" pushes out.
    Put("a.png", RgbPng(11, 0, 0));
    Put("b.png", RgbPng(21, 0, 0));
    // Trace: a and b were cached with 10 and 20. Here a hits, keeps 10 and becomes the newest.
    // Then c misses and pushes out b, the oldest. a hits again. b misses, so it reloads the
    // changed 21 and pushes out c.
    EXPECT_EQ(colour("a"), (Pixel{0, 0, 10, 0}));
    EXPECT_EQ(colour("c"), (Pixel{0, 0, 30, 0}));
    EXPECT_EQ(colour("a"), (Pixel{0, 0, 10, 0}));
    EXPECT_EQ(colour("b"), (Pixel{0, 0, 21, 0}));
    EXPECT_EQ(cache.Size(), 2u);
    // Two loads of a cached name return the very same surface.
    EXPECT_EQ(cache.Load(m_archive.Get(), u"b", 0).Get(),
              cache.Load(m_archive.Get(), u"b", 0).Get());

    // A missing picture is looked for again, and its errors are LoadPicture's.
    EXPECT_FALSE(cache.Load(m_archive.Get(), u"late", 1));
    Put("late.png", RgbPng(40, 0, 0));
    EXPECT_EQ(colour("late"), (Pixel{0, 0, 40, 0}));
    EXPECT_THROW(cache.Load(m_archive.Get(), u"none", 0), ExceptionHandleT);
}

TEST_F(PictureTest, PngAlphaBecomesTransparency) {
    // RGBA: alpha 0, 64 and 255; RGB is opaque; grey with alpha widens to colour.
    Put("rgba.png", MakePng({3,
                             1,
                             PNG_COLOR_TYPE_RGBA,
                             8,
                             {10, 20, 30, 0, 40, 50, 60, 64, 70, 80, 90, 255},
                             {},
                             {}}));
    Put("rgb.png", RgbPng(10, 20, 30));
    Put("ga.png", MakePng({1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {100, 200}, {}, {}}));
    Put("rgb16.png",
        MakePng({1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, {}, {}}));
    Bytes ramp;
    for (int i = 0; i < 9 * 9 * 3; ++i) {
        ramp.push_back(uint8_t(i));
    }
    Put("adam7.png",
        MakePng({9, 9, PNG_COLOR_TYPE_RGB, 8, ramp, {}, {}, false, PNG_INTERLACE_ADAM7}));
    // Each pixel's red holds (y × 9 + x) × 3. At (8, 8) that gives red 240, green 241, blue 242,
    // stored blue first; at (3, 1) it gives 36, 37, 38.
    Surface adam7 = Load("adam7"); // interlaced: whole, and no warning box
    EXPECT_EQ(At(adam7, 8, 8), (Pixel{242, 241, 240, 0}));
    EXPECT_EQ(At(adam7, 3, 1), (Pixel{38, 37, 36, 0}));
    EXPECT_EQ(m_platform.boxes, 0);
    Surface rgba = Load("rgba");
    // The fourth byte is 255 minus the PNG alpha: 0 gives 255, 64 gives 191, and 255 gives 0.
    EXPECT_EQ(At(rgba, 0, 0), (Pixel{30, 20, 10, 255}));
    EXPECT_EQ(At(rgba, 1, 0), (Pixel{60, 50, 40, 191}));
    EXPECT_EQ(At(rgba, 2, 0), (Pixel{90, 80, 70, 0}));
    EXPECT_EQ(At(Load("rgb"), 0, 0), (Pixel{30, 20, 10, 0}));
    // Grey 100 fills all three colours, and alpha 200 gives 255 − 200 = 55.
    EXPECT_EQ(At(Load("ga"), 0, 0), (Pixel{100, 100, 100, 55}));
    // 16-bit samples keep their high byte: red 0x1234, green 0x5678 and blue 0x9ABC read as 0x12,
    // 0x56 and 0x9A.
    EXPECT_EQ(At(Load("rgb16"), 0, 0), (Pixel{0x9A, 0x56, 0x12, 0}));
}

TEST_F(PictureTest, PalettePngWithAndWithoutTransparency) {
    std::vector<png_color> pal{{200, 100, 50}, {1, 2, 3}};
    // Indices 0, 1 on the top row and 1, 0 below. The tRNS entries make palette entry 0 fully
    // transparent and entry 1 opaque.
    Put("trns.png", MakePng({2, 2, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 1, 0}, pal, {0, 255}}));
    Put("plain.png", MakePng({2, 2, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 1, 0}, pal, {}}));
    Put("p2.png", MakePng({4,
                           1,
                           PNG_COLOR_TYPE_PALETTE,
                           2,
                           {0x1B},
                           {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}},
                           {}}));
    Put("grey.png", MakePng({2, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 77}, {}, {}, true}));
    Surface trns = Load("trns");
    EXPECT_EQ(At(trns, 0, 0), (Pixel{50, 100, 200, 255}));
    EXPECT_EQ(At(trns, 1, 0), (Pixel{3, 2, 1, 0}));
    Surface plain = Load("plain");
    // Without a tRNS chunk every palette entry is opaque.
    EXPECT_EQ(At(plain, 0, 0), (Pixel{50, 100, 200, 0}));
    EXPECT_EQ(At(plain, 0, 1), (Pixel{3, 2, 1, 0}));
    // 2-bit pixels widen to a byte each: 00 01 10 11.
    Surface p2 = Load("p2");
    for (int x = 0; x < 4; ++x) {
        // Palette entry n is (n, n, n), so each pixel shows its own index.
        EXPECT_EQ(At(p2, x, 0), (Pixel{uint8_t(x), uint8_t(x), uint8_t(x), 0}));
    }
    Surface grey = Load("grey");
    // The grey tRNS value is 0, so the black pixel is transparent and grey 77 is opaque.
    EXPECT_EQ(At(grey, 0, 0), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(At(grey, 1, 0), (Pixel{77, 77, 77, 0}));
}

TEST_F(PictureTest, JpegColourAndGreyLoadTopRowFirst) {
    // Neither side is a multiple of 8, so the far corner (16, 8) checks partly filled blocks.
    // Colour 30, 140, 220 reads blue first.
    Put("c.jpg", MakeJpeg(17, 9, 30, 140, 220));
    Put("g.jpg", MakeJpeg(5, 3, 0, 90, 0, true));
    Surface c = Load("c");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetWidth(), 17);
    ExpectNear(At(c, 0, 0), {220, 140, 30, 0}, 3);
    ExpectNear(At(c, 16, 8), {220, 140, 30, 0}, 3);
    // The grey JPEG's level 90 fills all three colour bytes.
    ExpectNear(At(Load("g"), 4, 2), {90, 90, 90, 0}, 2);
}

TEST_F(PictureTest, TiffRgbRgbaAndColourMaps) {
    // Two rows in strips of one row: the top row must land on top.
    Put("rgb.tif", MakeTiff(PathOf("rgb.tif"), {1, 2, 3, {1, 2, 3, 4, 5, 6}, {}, 1}));
    // One strip of eight rows on a one-row picture; alpha 200 reads as 255 − 200 = 55.
    Put("rgba.tif", MakeTiff(PathOf("rgba.tif"), {1, 1, 4, {1, 2, 3, 200}, {}, 8}));
    std::vector<uint16_t> wide(768, 0), narrow(768, 0);
    wide[0] = 65535;       // red of entry 0
    wide[256 + 1] = 32768; // green of entry 1
    narrow[0] = 0x12;
    narrow[512 + 1] = 0xAB;
    // Entries above 255 are scaled: 65535 gives 255 and 32768 gives 127, not 32768 >> 8 = 128.
    Put("wide.tif", MakeTiff(PathOf("wide.tif"), {2, 1, 1, {0, 1}, wide, 1}));
    // Every entry in this map fits in a byte, and the values come through unchanged: 0x12 as red,
    // 0xAB as blue.
    Put("narrow.tif", MakeTiff(PathOf("narrow.tif"), {2, 1, 1, {0, 1}, narrow, 1}));
    Surface rgb = Load("rgb");
    EXPECT_EQ(At(rgb, 0, 0), (Pixel{3, 2, 1, 0}));
    EXPECT_EQ(At(rgb, 0, 1), (Pixel{6, 5, 4, 0}));
    EXPECT_EQ(At(Load("rgba"), 0, 0), (Pixel{3, 2, 1, 55}));
    Surface w = Load("wide");
    EXPECT_EQ(At(w, 0, 0), (Pixel{0, 0, 255, 0}));
    EXPECT_EQ(At(w, 1, 0), (Pixel{0, 127, 0, 0}));
    Surface n = Load("narrow");
    EXPECT_EQ(At(n, 0, 0), (Pixel{0, 0, 0x12, 0}));
    EXPECT_EQ(At(n, 1, 0), (Pixel{0xAB, 0, 0, 0}));
}

TEST_F(PictureTest, BmpSixteenBitAndTopDown) {
    // 16 bits: x555 with the top bit marking transparency; rows padded to 4 bytes.
    Put("h.bmp", MakeBmp(1, 2, 16, {0x00, 0x80, 0, 0, 0x1F, 0x7C, 0, 0}));
    Put("t.bmp", MakeBmp(1, -2, 24, {1, 2, 3, 0, 4, 5, 6, 0}));
    Surface h = Load("h");
    EXPECT_EQ(At(h, 0, 0), (Pixel{255, 0, 255, 0})); // bottom row first in the file
    EXPECT_EQ(At(h, 0, 1), (Pixel{0, 0, 0, 255}));
    Surface t = Load("t"); // a top-down file loads upside down, as it always has
    EXPECT_EQ(At(t, 0, 0), (Pixel{4, 5, 6, 0}));
    EXPECT_EQ(At(t, 0, 1), (Pixel{1, 2, 3, 0}));
}

TEST_F(PictureTest, DamagedFilesRaiseTheirFormatsErrors) {
    // A JPEG that ends inside its first marker segment.
    Put("j.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10});
    // A little-endian TIFF header whose first directory offset, 8, points at the end of the data.
    Put("t.tif", {'I', 'I', 42, 0, 8, 0, 0, 0});
    Bytes png = RgbPng(1, 2, 3);
    // Only the first 40 bytes of a valid PNG.
    Put("p.png", Bytes(png.begin(), png.begin() + 40));
    // A 100 × 100 header followed by three pixel bytes.
    Put("b.bmp", MakeBmp(100, 100, 24, {1, 2, 3}));
    struct Case {
        const char* name;
        std::u16string source, message;
        int line, boxes;
    } cases[] = {
        {"j", u"script/scr_gui", u"Script Error: JPEG decode error 'j'.", 517, 0},
        {"t", u"script/scr_gui", u"Script Error: file not found 't.tif'.", 530, 0},
        {"p", u"dxdraw/dxdraw", u"LoadSurfaceArchive_Dx: file not found 'p.png'.\n", 431, 1},
        {"b", u"script/scr_gui", u"Script Error: file not found 'b.bmp'.", 573, 0},
    };
    // Only the PNG case shows a box, and its error carries a different source and line from the
    // other three.
    for (const Case& c : cases) {
        // Box counts start at zero for each case.
        m_platform.boxes = 0;
        ExceptionHandleT e = LoadError(c.name);
        EXPECT_EQ(e.Source(), c.source) << c.name;
        EXPECT_EQ(e.Message(), c.message) << c.name;
        EXPECT_EQ(e.Line(), c.line) << c.name;
        EXPECT_EQ(m_platform.boxes, c.boxes) << c.name;
    }
    // The PNG box: the library's message, then the memory source's marker.
    EXPECT_EQ(m_platform.lastCaption, u"libpng error");
    EXPECT_EQ(m_platform.lastFlags & mb::kIconMask, mb::kIconError);
    ASSERT_GE(m_platform.lastText.size(), 12u);
    EXPECT_EQ(m_platform.lastText.substr(m_platform.lastText.size() - 12), u"\n\nOnMemory:\n");
}

TEST_F(PictureTest, EveryPrefixAndFlippedByteOfEachFormatDecodesSafely) {
    // No length or single damaged byte may crash or read outside the data (the sanitizer
    // build checks the reads); the result is either a bitmap or nothing.
    std::vector<uint8_t> rgba(4 * 7 * 5, 0x5A);
    // Each valid file is paired with its decoder; the TIFF is written at x.tif in strips of two
    // rows.
    std::vector<std::pair<Bytes, DecodedDib (*)(const uint8_t*, size_t)>> files{
        {MakeJpeg(19, 11, 10, 200, 30), DecodeJpeg},
        {MakeTiff(PathOf("x.tif"), {3, 3, 3, Bytes(27, 7), {}, 2}), DecodeTiff},
        {MakePng({7, 5, PNG_COLOR_TYPE_RGBA, 8, rgba, {}, {}}), DecodePng},
    };
    for (auto& [file, decode] : files) {
        // The whole file must decode, or the damaged versions would prove nothing.
        ASSERT_FALSE(decode(file.data(), file.size()).empty());
        for (size_t n = 0; n < file.size(); ++n) {
            Bytes part(file.begin(), file.begin() + std::ptrdiff_t(n));
            DecodedDib dib = decode(part.data(), part.size());
            // A decoded bitmap holds at least an info header; an empty result means the input was
            // refused.
            EXPECT_TRUE(dib.empty() || dib.size() >= BITMAPINFOHEADER::kSize);
            Bytes flipped = file;
            // Inverts every bit of byte n. This result goes unchecked; the decode only has to
            // return.
            flipped[n] ^= 0xFF;
            decode(flipped.data(), flipped.size());
        }
    }
}

TEST(PictureDecode, RefusesPicturesWiderThanASurface) {
    // Valid files 40000 pixels wide: refused before the bitmap is allocated.
    Bytes png = MakePng({40000, 1, PNG_COLOR_TYPE_GRAY, 8, Bytes(40000, 0), {}, {}});
    EXPECT_TRUE(DecodePng(png.data(), png.size()).empty());
    Bytes jpeg = MakeJpeg(40000, 1, 0, 0, 0, true);
    EXPECT_TRUE(DecodeJpeg(jpeg.data(), jpeg.size()).empty());
    // No data at all is refused as well.
    EXPECT_TRUE(DecodeJpeg(nullptr, 0).empty());
}

} // namespace
} // namespace velmor::DxDraw
