// Bitmaps in memory: geometry, conversion of hand-built device-independent bitmaps of
// every bit count, BMP files written and read back, and the drawing context count.
#include "archive/CDirArchive.h"
#include "dxdraw/DxSurface32.h"
#include "lib/ComPtr.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace velmor::DxDraw {
namespace {

using Surface = ComPtr<DxSurface32>;
using Bytes = std::array<uint8_t, 4>;

// CreateSurface(32) returns a surface with no pixels yet. Every test then gives it a size with
// Create or fills it through one of the load calls.
Surface Empty() {
    return CreateSurface(32);
}

// Copies the four bytes stored for pixel (x, y) in memory order: blue, green, red, then the T
// byte. Entry 0x00AABBCC of a palette therefore reads back as {0xCC, 0xBB, 0xAA, 0}.
Bytes At(const Surface& s, int32_t x, int32_t y) {
    Bytes b;
    std::memcpy(b.data(), s->GetPixelAddress(x, y), 4);
    return b;
}

// Appends the low byte first, which is how BMP fields are stored. Le32 applies the same rule to
// its two halves, so Le32(v, 0x00112233) appends 33 22 11 00.
void Le16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Le32(std::vector<uint8_t>& v, uint32_t x) {
    Le16(v, x & 0xFFFF);
    Le16(v, x >> 16);
}

// An info header as another program would write it; the palette and pixels follow.
std::vector<uint8_t> Header(int32_t w, int32_t h, uint16_t bits, uint32_t colours = 0) {
    // The fields add up to 40 bytes: size, width and height (4 each), planes and bit count (2
    // each), sixteen zero bytes, the colour count, and a final zero. A negative height is written
    // in two's complement, which marks a top-down image.
    std::vector<uint8_t> v;
    Le32(v, 40);
    Le32(v, uint32_t(w));
    Le32(v, uint32_t(h));
    Le16(v, 1);
    Le16(v, bits);
    // These four zero words fill the compression, image size and two resolution fields.
    for (int i = 0; i < 4; ++i) {
        Le32(v, 0);
    }
    // A count of 0 leaves the palette length to the bit count. A count above 0 sets the number of
    // entries that follow.
    Le32(v, colours);
    Le32(v, 0);
    return v;
}

TEST(DxImage, GeometryOfBottomUpAndTopDownImages) {
    Surface up = Empty(), down = Empty();
    ASSERT_TRUE(up->Create(3, 2));
    ASSERT_TRUE(down->Create(3, -2));
    // A row is 3 * 4 = 12 bytes. With a positive height the image is bottom-up and the pitch is
    // negative, because row 0 is the last row in memory.
    EXPECT_EQ(up->GetPitch(), -12);
    EXPECT_EQ(down->GetPitch(), 12);
    EXPECT_EQ(up->GetHeight(), 2);
    EXPECT_EQ(down->GetHeight(), -2);
    // For the bottom-up image, the top row y 0 starts 12 bytes in, and x 1 adds 4. For the
    // top-down image, row 1 sits at that same offset.
    EXPECT_EQ(up->GetPixelAddress(1, 0), up->GetBits() + 12 + 4);
    EXPECT_EQ(down->GetPixelAddress(1, 1), down->GetBits() + 12 + 4);
    EXPECT_EQ(up->GetClipRect(), (RECT{0, 0, 3, 2}));
    EXPECT_EQ(down->GetClipRect(), (RECT{0, 0, 3, 2}));
    // A new surface starts with every byte zero.
    EXPECT_EQ(At(up, 2, 1), (Bytes{0, 0, 0, 0}));

    DxImage grey(8);
    ASSERT_TRUE(grey.Create(5, 1));
    // Five one-byte pixels are padded to 8, the next multiple of 4.
    EXPECT_EQ(grey.GetRowLength(), 8);
    const uint8_t* palette = grey.GetHeader() + 40;
    // The palette follows the 40-byte header. For 8 bits it is a grey ramp, so entry 200 has blue
    // byte 200 and fourth byte 0.
    EXPECT_EQ(palette[4 * 200], 200);
    EXPECT_EQ(palette[4 * 200 + 3], 0);
    DxImage mono(1), nibble(4);
    ASSERT_TRUE(mono.Create(9, 1));
    ASSERT_TRUE(nibble.Create(1, 1));
    // The 1-bit palette has white as entry 1. The 4-bit ramp steps by 17, so entry 15 is 255 and
    // entry 3 is 51.
    EXPECT_EQ(mono.GetHeader()[40 + 4], 255);
    EXPECT_EQ(nibble.GetHeader()[40 + 4 * 15 + 1], 255);
    EXPECT_EQ(nibble.GetHeader()[40 + 4 * 3 + 2], 51);
}

TEST(DxImage, RefusesSizesItCannotHold) {
    Surface s = Empty();
    // Zero or negative sizes are refused. So is 30000 by 30000, whose pixels at four bytes each
    // would take 3.6e9 bytes.
    EXPECT_FALSE(s->Create(0, 5));
    EXPECT_FALSE(s->Create(5, 0));
    EXPECT_FALSE(s->Create(-3, 5));
    EXPECT_FALSE(s->Create(30000, 30000)); // more pixel memory than any picture needs
    // A refused Create leaves the surface empty.
    EXPECT_EQ(s->GetWidth(), 0);
    EXPECT_EQ(s->GetPitch(), 0);
    EXPECT_EQ(s->GetPixelAddress(0, 0), nullptr);
}

TEST(DxImage, LoadsEightBitThroughPalette) {
    // Two palette entries given by the colour count; rows of 3 pixels padded to 4 bytes.
    std::vector<uint8_t> dib = Header(3, 2, 8, 2);
    Le32(dib, 0x00112233);
    Le32(dib, 0x00AABBCC);
    for (uint8_t b : {0, 1, 0, 0xEE, 1, 1, 5, 0xEE}) { // index 5 lies past the palette
        dib.push_back(b);
    }
    Surface s = Empty();
    // LoadFromDibData takes the header, palette and pixels as one block together with its length.
    ASSERT_TRUE(s->LoadFromDibData(dib.data(), dib.size()));
    EXPECT_EQ(s->GetHeight(), 2);
    // The last row in memory is the top row.
    EXPECT_EQ(At(s, 0, 0), (Bytes{0xCC, 0xBB, 0xAA, 0}));
    // Index 5 has no palette entry, so the pixel comes out as all zeros.
    EXPECT_EQ(At(s, 2, 0), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(At(s, 0, 1), (Bytes{0x33, 0x22, 0x11, 0}));
    EXPECT_EQ(At(s, 1, 1), (Bytes{0xCC, 0xBB, 0xAA, 0}));
}

// The top bit becomes the T byte. After it come five bits each of red, green and blue. Two pixels
// of two bytes make a four-byte row, so no padding is needed.
TEST(DxImage, LoadsSixteenBitWithItsOwnFiveBitWidening) {
    std::vector<uint8_t> dib = Header(2, 1, 16);
    Le16(dib, 0x8000 | (0x1F << 10) | (0x0A << 5) | 0x01); // T bit, red 31, green 10, blue 1
    Le16(dib, (0x12 << 10) | (0x1F << 5) | 0x1E);
    Surface s = Empty();
    // With a null pixel pointer, the pixels are read straight after the header.
    ASSERT_TRUE(s->LoadFromDib(dib.data(), nullptr));
    // c << 3 | (c & 7): 1 -> 9, 10 -> 82, 31 -> 255, 18 -> 146, 30 -> 246.
    EXPECT_EQ(At(s, 0, 0), (Bytes{9, 82, 255, 255}));
    EXPECT_EQ(At(s, 1, 0), (Bytes{246, 255, 146, 0}));
}

TEST(DxImage, LoadsTwentyFourAndThirtyTwoBit) {
    std::vector<uint8_t> dib24 = Header(1, 2, 24);
    // Each row holds three colour bytes and one padding byte. The first row in memory is the
    // bottom row y 1.
    for (uint8_t b : {1, 2, 3, 0, 4, 5, 6, 0}) {
        dib24.push_back(b);
    }
    Surface s = Empty();
    ASSERT_TRUE(s->LoadFromDibData(dib24.data(), dib24.size()));
    EXPECT_EQ(At(s, 0, 0), (Bytes{4, 5, 6, 0}));
    EXPECT_EQ(At(s, 0, 1), (Bytes{1, 2, 3, 0}));

    // Alpha 255 loads as T 0, alpha 0 as T 255; a top-down source comes out upside down.
    std::vector<uint8_t> dib32 = Header(2, -1, 32);
    for (uint8_t b : {10, 20, 30, 255, 40, 50, 60, 0}) {
        dib32.push_back(b);
    }
    // The pixels move to their own buffer and reach LoadFromDib as its second argument. Height -1
    // then reads back as 1.
    std::vector<uint8_t> bits(dib32.end() - 8, dib32.end());
    dib32.resize(dib32.size() - 8);
    ASSERT_TRUE(s->LoadFromDib(dib32.data(), bits.data()));
    EXPECT_EQ(s->GetHeight(), 1);
    EXPECT_EQ(At(s, 0, 0), (Bytes{10, 20, 30, 0}));
    EXPECT_EQ(At(s, 1, 0), (Bytes{40, 50, 60, 255}));

    // Two rows make the flip visible: the second row in memory, holding 2s, ends up at y 0.
    std::vector<uint8_t> tall = Header(1, -2, 32);
    for (uint8_t b : {1, 1, 1, 255, 2, 2, 2, 255}) {
        tall.push_back(b);
    }
    ASSERT_TRUE(s->LoadFromDibData(tall.data(), tall.size()));
    EXPECT_EQ(At(s, 0, 0)[0], 2); // the last row in memory is on top
}

TEST(DxImage, OneAndFourBitLoadAsBlackAndSucceed) {
    for (uint16_t bits : {1, 4}) {
        std::vector<uint8_t> dib = Header(3, 2, bits);
        // The palette takes 4 * 2^bits bytes, and two padded rows take 8 more. Every byte is 0xFF,
        // yet each pixel loads as zero.
        dib.resize(dib.size() + 4 * (1u << bits) + 8, 0xFF);
        Surface s = Empty();
        ASSERT_TRUE(s->LoadFromDibData(dib.data(), dib.size())) << bits;
        EXPECT_EQ(s->GetWidth(), 3);
        EXPECT_EQ(At(s, 2, 1), (Bytes{0, 0, 0, 0}));
    }
}

TEST(DxImage, RefusesTruncatedOrImpossibleBitmaps) {
    std::vector<uint8_t> dib = Header(4, 4, 24);
    // A 4 by 4 image at 24 bits needs four rows of 12 bytes. Here it is one byte short.
    dib.resize(dib.size() + 4 * 12 - 1);
    Surface s = Empty();
    EXPECT_FALSE(s->LoadFromDibData(dib.data(), dib.size()));
    // There are no pixels for a size this large, and the load is refused.
    std::vector<uint8_t> huge = Header(0x7FFFFFFF, 0x7FFFFFFF, 32);
    EXPECT_FALSE(s->LoadFromDibData(huge.data(), huge.size()));
    // A colour count of 0xFFFFFFFF asks for a palette far past the data.
    std::vector<uint8_t> palette = Header(1, 1, 8, 0xFFFFFFFF);
    palette.resize(palette.size() + 1024);
    EXPECT_FALSE(s->LoadFromDibData(palette.data(), palette.size()));
    // 39 bytes cannot hold the 40-byte header.
    EXPECT_FALSE(s->LoadFromDibData(dib.data(), 39));
    DxImage eight(8);
    std::vector<uint8_t> ok = Header(1, 1, 32);
    ok.resize(ok.size() + 4);
    // The 8-bit image refuses complete 32-bit data.
    EXPECT_FALSE(eight.LoadFromDibData(ok.data(), ok.size()));
}

// Each test writes one BMP to a path under /tmp that carries the process id, and TearDown deletes
// it.
class BmpFiles : public ::testing::Test {
protected:
    void TearDown() override { std::remove(m_path.c_str()); }
    std::vector<uint8_t> ReadBack() {
        std::ifstream f(m_path, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    // Widens each char to char16_t, which holds for this ASCII path.
    std::u16string Path() const { return std::u16string(m_path.begin(), m_path.end()); }
    std::string m_path = "/tmp/velmor_dxdraw_" + std::to_string(getpid()) + ".bmp";
};

TEST_F(BmpFiles, SaveBmp24WritesPaddedRowsUpright) {
    Surface s = Empty();
    ASSERT_TRUE(s->Create(1, 2));
    s->FillRect(0, 0, 1, 1, 0x112233, 128); // top row
    s->FillRect(0, 1, 1, 1, 0x445566, 255);
    ASSERT_TRUE(s->SaveBmp24(Path()));
    std::vector<uint8_t> f = ReadBack();
    // The 54 header bytes are a 14-byte file header plus the 40-byte info header. Each of the two
    // rows is 3 bytes padded to 4.
    ASSERT_EQ(f.size(), 54u + 2 * 4);
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[2], 62);  // file size
    EXPECT_EQ(f[10], 54); // data offset
    EXPECT_EQ(f[14], 40);
    EXPECT_EQ(f[22], 2); // height as stored: bottom-up
    EXPECT_EQ(f[28], 24);
    // Bottom row first, T dropped, padded with zeros.
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 54, f.end()),
              (std::vector<uint8_t>{0x66, 0x55, 0x44, 0, 0x33, 0x22, 0x11, 0}));
    Surface back = Empty();
    ASSERT_TRUE(back->Load(nullptr, Path()));
    // Read back, the top pixel keeps its colour but has T 0. The fill's 128 is not kept in a
    // 24-bit file.
    EXPECT_EQ(At(back, 0, 0), (Bytes{0x33, 0x22, 0x11, 0}));
}

TEST_F(BmpFiles, SaveBmp32RoundTripKeepsTransparency) {
    Surface s = Empty();
    ASSERT_TRUE(s->Create(3, 2));
    s->Fill(nullptr, 0x123456, 255);
    s->FillRect(1, 0, 2, 1, 0xABCDEF, 40);
    ASSERT_TRUE(s->SaveBmp32(Path()));
    std::vector<uint8_t> f = ReadBack();
    // Three pixels of four bytes make 12 per row, with no padding.
    ASSERT_EQ(f.size(), 54u + 24);
    EXPECT_EQ(f[54 + 3], 255); // T 0 is written as alpha 255
    Surface back = Empty();
    ASSERT_TRUE(back->Load(nullptr, Path()));
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            // All four bytes must match, so the T values set by both fills survive the save and
            // load.
            EXPECT_EQ(At(back, x, y), At(s, x, y)) << x << "," << y;
        }
    }
    // Saving into a missing folder fails, and so does loading from it.
    EXPECT_FALSE(s->SaveBmp32(u"/nonexistent-folder/x.bmp"));
    EXPECT_FALSE(back->Load(nullptr, u"/nonexistent-folder/x.bmp"));
}

TEST_F(BmpFiles, LoadReadsArchiveMembers) {
    Surface s = Empty();
    ASSERT_TRUE(s->Create(2, 2));
    s->FillRect(1, 1, 1, 1, 0x00FF00, 255);
    ASSERT_TRUE(s->SaveBmp24(Path()));
    ComPtr<IArchive> folder = CDirArchive::Create(u"/tmp");
    ASSERT_TRUE(folder);
    // Dropping the leading "/tmp/" leaves the member name inside the folder archive.
    std::string name = m_path.substr(5);
    Surface back = Empty();
    ASSERT_TRUE(back->Load(folder.Get(), std::u16string(name.begin(), name.end())));
    EXPECT_EQ(At(back, 1, 1), (Bytes{0, 255, 0, 0}));
    EXPECT_FALSE(back->Load(folder.Get(), u"velmor_no_such_picture.bmp"));
}

TEST_F(BmpFiles, LoadRejectsUnknownAndTruncatedFiles) {
    for (std::string bytes : {std::string("GIF89a"), std::string("BM\x10"), std::string("")}) {
        // The temporary stream writes and closes at the end of this statement, before Load reads
        // the file.
        std::ofstream(m_path, std::ios::binary) << bytes;
        Surface s = Empty();
        EXPECT_FALSE(s->Load(nullptr, Path())) << bytes;
    }
}

TEST(DxImage, DrawingContextIsSharedByNestedUsers) {
    Surface s = Empty();
    ASSERT_TRUE(s->Create(2, 2));
    // GetDC and ReleaseDC keep a count. ReleaseDC returns the count that remains.
    EXPECT_EQ(s->ReleaseDC(), 0); // nothing attached: nothing happens
    DeviceContext* first = s->GetDC();
    ASSERT_NE(first, nullptr);
    // The context draws straight into the surface's own pixel memory.
    EXPECT_EQ(first->Bitmap().bits, s->GetBits());
    EXPECT_EQ(s->GetDC(), first);
    EXPECT_EQ(s->ReleaseDC(), 1);
    EXPECT_EQ(s->GetAttachedDC(), first);
    // The context stays attached until the count is back at 0.
    EXPECT_EQ(s->ReleaseDC(), 0);
    EXPECT_EQ(s->GetAttachedDC(), nullptr);
}

} // namespace
} // namespace velmor::DxDraw
