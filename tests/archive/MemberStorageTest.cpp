// The decoders (LZSS, zlib, stored), memory-mapped members and the stream readers.
#include "ArchiveTestUtil.h"

#include "archive/CArchiveFile.h"
#include "archive/CMappingFile.h"
#include "archive/CZipFile.h"
#include "archive/HostFile.h"
#include "archive/Lzss.h"

#include <unistd.h>
#include <zlib.h>

namespace velmor::test {
namespace {

// Decodes into outSize bytes plus one 0xEE guard byte; an unchanged guard shows the decoder kept
// to outSize, and the result is then cut to the count that LzssDecode returns.
Bytes Decode(const Bytes& in, size_t outSize) {
    Bytes out(outSize + 1, 0xEE); // one guard byte past the end
    size_t n = LzssDecode(in.data(), in.size(), out.data(), outSize);
    EXPECT_EQ(out[outSize], 0xEE) << "wrote past the output";
    out.resize(n);
    return out;
}

// In these inputs a flag byte is read low bit first, and a set bit means a literal; a reference is
// two bytes giving a 12-bit window offset and a length of the low nibble plus 3, so 0x0F asks for
// 18 bytes and 0xEE 0xF2 asks for 5 bytes at 0xFEE.
TEST(LzssTest, DecodesLiteralsReferencesAndOverlaps) {
    struct Case {
        const char* what;
        Bytes in;
        size_t outSize;
        Bytes expect;
    } cases[] = {
        {"eight literals", {0xFF, 1, 2, 3, 4, 5, 6, 7, 8}, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"the window starts zero-filled", {0x00, 0x00, 0x0F}, 18, Bytes(18, 0)},
        // A literal lands at 0xFEE; a reference there of length 5 repeats it while it writes.
        {"overlapping copy", {0x01, 'x', 0xEE, 0xF2}, 6, Bytes(6, 'x')},
        {"output limit stops a reference", {0x00, 0x00, 0x0F}, 4, Bytes(4, 0)},
        {"input ends inside a reference", {0x01, 'a', 0xEE}, 10, {'a'}},
        {"input ends after a flag byte", {0x01, 'a', 0x00}, 10, {'a'}},
        {"reference to the write slot reads 4096 back", {0x00, 0xEE, 0xF0}, 3, Bytes(3, 0)},
        {"empty input", {}, 10, {}},
    };
    // Short outputs stop at outSize even in the middle of a reference, and cut input returns only
    // complete items; the write-slot case reads 0xFEE just before writing it, a slot that still
    // holds the initial zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.in, c.outSize), c.expect);
    }
}

TEST(LzssTest, EncoderRoundTripsAndCompresses) {
    Bytes zeros(100000, 0);
    Bytes random(20000);
    uint32_t x = 7;
    for (uint8_t& b : random) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    // far repeats its first 3000 bytes after 3000 + 1090 = 4090 bytes, so the repeats lie just
    // under the 4096 positions of the window back.
    Bytes far = Pattern(3000);
    far.insert(far.end(), random.begin(), random.begin() + 1090); // pushes repeats 4090 back
    far.insert(far.end(), far.begin(), far.begin() + 3000);
    for (const Bytes& data : {Bytes{}, Bytes{'a'}, Pattern(50000), zeros, random, far}) {
        Bytes packed = LzssEncode(data.data(), data.size());
        EXPECT_EQ(Decode(packed, data.size()), data);
    }
    // Zeros pack into references of up to 18 bytes at 2 bytes plus one flag bit each, roughly 8.5
    // to 1, so the bound of 100000 / 7, about 14285 bytes, leaves room.
    EXPECT_LT(LzssEncode(zeros.data(), zeros.size()).size(), zeros.size() / 7);
}

class ZipTest : public ::testing::Test {
protected:
    // A member file holding exactly storedSize bytes: the zlib stream, then zeros.
    ComPtr<IArchiveFile> Member(const Bytes& stream, size_t storedSize) {
        // The zero padding lets the stored size differ from the zlib stream's length.
        Bytes file = stream;
        file.resize(storedSize, 0);
        dir.Write("m.z", file);
        archive = CreateDirArchive(dir.U16());
        return archive->OpenFile(u"m.z");
    }
    // limit is passed as the third argument of CZipFile::Create; the tests pass kOneCallLimit,
    // INT64_MAX and 0 to pick the piecewise or the one-call decoding, and one 0xEE guard byte sits
    // past the decoded size.
    Bytes Run(IArchiveFile* member, int64_t decoded, int64_t limit, uint64_t* result) {
        ComPtr<ICompressedFile> zip = CZipFile::Create(member, decoded, limit);
        Bytes out(static_cast<size_t>(decoded) + 1, 0xEE);
        *result = zip->Decompress(out.data());
        EXPECT_EQ(out.back(), 0xEE) << "wrote past the decoded size";
        out.pop_back();
        return out;
    }
    static Bytes Compress(const Bytes& data, int level) {
        uLongf n = compressBound(static_cast<uLong>(data.size()));
        Bytes out(n);
        // compress2 updates n to the stream's real length, which trims the buffer sized by
        // compressBound.
        compress2(out.data(), &n, data.data(), static_cast<uLong>(data.size()), level);
        out.resize(n);
        return out;
    }
    TempDir dir;
    ComPtr<IArchive> archive;
};

TEST_F(ZipTest, OneCallAndPiecewisePathsAgreeAtTheBoundary) {
    Bytes data = Pattern(200000, 3);
    Bytes stream = Compress(data, 1);
    // The stream must be shorter than both stored sizes, so the two members are the same stream
    // plus zero padding and differ by one byte at the boundary.
    ASSERT_LT(stream.size(), 131071u);
    for (size_t stored : {size_t(131071), size_t(131072)}) {
        SCOPED_TRACE(stored);
        ComPtr<IArchiveFile> m = Member(stream, stored);
        uint64_t result = 0;
        EXPECT_EQ(Run(m.Get(), int64_t(data.size()), CZipFile::kOneCallLimit, &result), data);
        EXPECT_EQ(result, data.size());
    }
}

TEST_F(ZipTest, PiecewisePathCrossesInputChunksAndOutputWindows) {
    Bytes data(700000);
    uint32_t x = 1;
    for (size_t i = 0; i < data.size(); ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = static_cast<uint8_t>(i % 3 ? x >> 24 : 'a');
    }
    Bytes stream = Compress(data, 6);
    // Every third byte is 'a' and the rest are pseudo-random, so the stream stays larger than
    // three kInputChunk reads and decoding must go on across several input chunks.
    ASSERT_GT(stream.size(), 3 * CZipFile::kInputChunk);
    ComPtr<IArchiveFile> m = Member(stream, stream.size());
    uint64_t pieces = 0;
    uint64_t oneCall = 0;
    // kOneCallLimit sends this member down the piecewise path (pieces) and INT64_MAX down the
    // one-call path; both must yield the full data and count.
    EXPECT_EQ(Run(m.Get(), int64_t(data.size()), CZipFile::kOneCallLimit, &pieces), data);
    EXPECT_EQ(Run(m.Get(), int64_t(data.size()), INT64_MAX, &oneCall), data);
    EXPECT_EQ(pieces, data.size());
    EXPECT_EQ(oneCall, data.size());
}

TEST_F(ZipTest, CutOrCorruptStreamsFailInBothPaths) {
    Bytes data = Pattern(100000, 5);
    Bytes stream = Compress(data, 9);
    Bytes cut(stream.begin(), stream.begin() + stream.size() / 2);
    Bytes bad = stream;
    bad[0] = 0x12; // not a zlib header
    for (int64_t limit : {CZipFile::kOneCallLimit, int64_t(0)}) {
        for (const Bytes* s : {&cut, &bad}) {
            // result starts at 1, so a 0 shows that Decompress reported failure; each bad stream
            // is tried under both kOneCallLimit and 0.
            uint64_t result = 1;
            Run(Member(*s, s->size()).Get(), int64_t(data.size()), limit, &result);
            EXPECT_EQ(result, 0u) << "limit " << limit;
        }
        // A decoded size below the stream's content fills the buffer and stops there.
        uint64_t result = 0;
        Bytes part = Run(Member(stream, stream.size()).Get(), 1000, limit, &result);
        EXPECT_EQ(result, 1000u);
        EXPECT_EQ(part, Bytes(data.begin(), data.begin() + 1000));
    }
}

TEST_F(ZipTest, DecoderAnswersItsMember) {
    // The member is stored as exactly 18 bytes, and GetCompressedSize answers with that member
    // size.
    ComPtr<IArchiveFile> m = Member(Compress(Pattern(10), 9), 18);
    ComPtr<ICompressedFile> zip = CZipFile::Create(m.Get(), 10);
    EXPECT_EQ(zip->GetCompressedSize(), 18);
    void* out = nullptr;
    // The decoder hands back the member it reads from, with a reference that Adopt takes over.
    ASSERT_EQ(zip->QueryInterface(kIidArchiveFile, &out), kQiOk);
    ComPtr<IArchiveFile> back = ComPtr<IArchiveFile>::Adopt(static_cast<IArchiveFile*>(out));
    EXPECT_EQ(back.Get(), m.Get());
}

TEST(MappingTest, ViewsStartOnAPageAndPointAtTheMember) {
    TempDir dir;
    // The member is bytes 70000 to 74999 of an 80000-byte host file.
    Bytes file = Pattern(80000, 9);
    std::filesystem::path p = dir.Write("host.bin", file);
    ComPtr<IArchive> archive = CreateDirArchive(dir.U16());
    ComPtr<IArchiveFile> member = CArchiveFile::Create(archive.Get(), u"host.bin",
                                                       HostFile::OpenRead(p.string()), 70000, 5000);
    ASSERT_TRUE(member);
    EXPECT_EQ(member->GetSize(), 5000);
    ComPtr<IMappingFile> map = CMappingFile::Create(member.Get());
    // Offset 0 with length 0 gives a view from which the whole member can be read, as the
    // 5000-byte compare checks.
    const uint8_t* at = map->Map(0, 0);
    ASSERT_NE(at, nullptr);
    long page = ::sysconf(_SC_PAGESIZE);
    // A mapping starts on a page boundary of the host file, so the view points 70000 % page bytes
    // into it; with 4096-byte pages that is 368 bytes past the page at 69632.
    EXPECT_EQ((reinterpret_cast<uintptr_t>(at) - 70000 % page) % page, 0u);
    EXPECT_EQ(0, std::memcmp(at, file.data() + 70000, 5000));
    const uint8_t* later = map->Map(4000, 10); // replaces the first view
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(0, std::memcmp(later, file.data() + 74000, 10));
    // The clone maps on its own; byte 4999 is the member's last, which is host byte 74999.
    ComPtr<IMappingFile> twin = map->Clone();
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->Map(4999, 1)[0], file[74999]);
    // Ranges are checked against the member's 5000 bytes: one ending at 5001, one starting at the
    // size even with length 0, or one starting below zero each give null.
    EXPECT_EQ(map->Map(4999, 2), nullptr); // past the member
    EXPECT_EQ(map->Map(5000, 0), nullptr);
    EXPECT_EQ(map->Map(-1, 1), nullptr);
}

TEST(MappingTest, AMemberPromisingBytesPastTheFileIsCutToIt) {
    TempDir dir;
    std::filesystem::path p = dir.Write("short.bin", Pattern(3000));
    ComPtr<IArchive> archive = CreateDirArchive(dir.U16());
    ComPtr<IArchiveFile> member = CArchiveFile::Create(
        archive.Get(), u"short.bin", HostFile::OpenRead(p.string()), 2048, 1000000);
    // The host file has 3000 bytes, so a member starting at 2048 holds at most 3000 - 2048 = 952
    // of the promised 1000000, and a mapping of 953 fails.
    EXPECT_EQ(member->GetSize(), 952);
    ComPtr<IMappingFile> map = CMappingFile::Create(member.Get());
    EXPECT_NE(map->Map(0, 0), nullptr);
    EXPECT_EQ(map->Map(0, 953), nullptr);
}

TEST(StreamReaderTest, FileAndArchiveReadersDifferOnlyAtTheEnd) {
    TempDir dir;
    Bytes data = Pattern(1000);
    dir.Write("a.ogg", data);
    dir.Write("b.ogg", ToBytes("second"));
    ComPtr<IArchive> archive = CreateDirArchive(dir.U16());
    ComPtr<IStreamReader> file = CreateStreamFileReader();
    ComPtr<IStreamReader> member = CreateStreamArchiveReader(archive.Get());
    // Both readers answer 0 for a missing name, and reading with nothing open also gives 0.
    EXPECT_EQ(file->Open(dir.U16("missing.ogg")), 0);
    EXPECT_EQ(member->Open(u"missing.ogg"), 0);
    uint8_t buf[4096];
    EXPECT_EQ(member->Read(buf, 10), 0); // closed
    ASSERT_EQ(file->Open(dir.U16("a.ogg")), 1);
    ASSERT_EQ(member->Open(u"A.OGG"), 1);
    EXPECT_EQ(file->GetSize(), 1000);
    EXPECT_EQ(member->GetSize(), 1000);
    EXPECT_EQ(file->Seek(0, 2), 1000);
    // Origin 2 differs between the two: the file reader counts from the end and gives the size,
    // 1000, while the archive reader counts from the last byte and gives 999, as
    // IArchiveFile::Seek does.
    EXPECT_EQ(member->Seek(0, 2), 999);
    for (IStreamReader* r : {file.Get(), member.Get()}) {
        EXPECT_EQ(r->Seek(900, 0), 900);
        EXPECT_EQ(r->Read(buf, 4096), 100);
        EXPECT_EQ(0, std::memcmp(buf, data.data() + 900, 100));
        EXPECT_EQ(r->Tell(), 1000);
        EXPECT_EQ(r->Read(buf, 4096), 0);
        // The file reader takes a host path and the archive reader a member name; reopening starts
        // at position 0 with the new size, and after Close the size reads 0.
        ASSERT_EQ(r->Open(r == file.Get() ? dir.U16("b.ogg") : u"b.ogg"), 1);
        EXPECT_EQ(r->GetSize(), 6);
        EXPECT_EQ(r->Tell(), 0);
        EXPECT_EQ(r->Close(), 1);
        EXPECT_EQ(r->GetSize(), 0);
    }
}

} // namespace
} // namespace velmor::test
