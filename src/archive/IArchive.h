// The data access interfaces: every piece of game data (scripts, pictures, config.xml,
// music, voices, effects) is read through them, so that callers do not know whether a
// file lies loose in a folder or inside a SAF archive. Each interface is reference
// counted (CComImpl); every open, clone or factory call returns one reference that the
// caller owns, held in a ComPtr.
//
// Paths inside an archive are UTF-16, relative to the archive's root, with "/" or "\"
// as separators, and are compared without regard to ASCII letter case.
#pragma once

#include "lib/ComPtr.h"

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

namespace velmor {

// Interface identifiers answered by QueryInterface (fixed for the build).
enum ArchiveIid : uint32_t {
    kIidUnknown = 0,
    kIidArchive = 0x5AF00001,
    kIidArchiveFile = 0x5AF00002,
    kIidCompressedFile = 0x5AF00003,
    kIidMappingFile = 0x5AF00004,
    kIidStreamReader = 0x5AF00005,
};
constexpr int32_t kQiOk = 0;
constexpr int32_t kQiNoInterface = -1;

class IArchiveFile;
class ICompressedFile;
class IMappingFile;

// One file member as Enumerate reports it.
struct ArchiveEntryInfo {
    std::u16string path;      // directory names joined by "/", then the member's name
    int64_t storedSize = 0;   // bytes as stored in the archive
    int64_t dataOffset = 0;   // sector x 2048 from the archive's start (0 for folders)
    int64_t decodedSize = 0;  // 0 = stored as is
    bool isDirectory = false; // only in listings that ask for directories too
};
using ArchiveEntryList = std::list<ArchiveEntryInfo>;

class IArchive : public IUnknownLike {
public:
    // True when the path names an entry (a file or a directory).
    virtual bool Exists(std::u16string_view path) = 0;
    // The member's bytes as stored (an encoded member comes out encoded).
    virtual ComPtr<IArchiveFile> OpenFile(std::u16string_view path) = 0;
    // A read-only memory mapping over the raw member.
    virtual ComPtr<IMappingFile> OpenMapping(std::u16string_view path) = 0;
    // A member that is itself an archive of the same kind.
    virtual ComPtr<IArchive> OpenArchive(std::u16string_view path) = 0;
    // Resets the list and fills it with every file member, in index order, directories
    // walked depth-first where they stand. Returns the same list.
    virtual ArchiveEntryList& Enumerate(ArchiveEntryList& list) = 0;
    // The same archive with one more reference (archives hold no position).
    virtual ComPtr<IArchive> Clone() = 0;
    // True when the member is stored encoded.
    virtual bool IsCompressed(std::u16string_view path) = 0;
    // The member together with its decoder.
    virtual ComPtr<ICompressedFile> OpenCompressedFile(std::u16string_view path) = 0;
};

// One opened raw member. Positions are relative to the member's first byte and lie in
// 0 ... size - 1; each member owns its own host file handle, so two members never share
// a position.
class IArchiveFile : public IUnknownLike {
public:
    virtual int64_t GetSize() = 0;
    // origin 0 from the start, 1 from the current position, 2 from the last byte; the
    // target must lie in 0 ... size - 1. Returns the new position or -1 (position kept).
    virtual int64_t Seek(int64_t offset, int origin) = 0;
    virtual int64_t Tell() = 0;
    // Reads up to count bytes, stopping at the member's end; 0 at the end or on failure.
    virtual uint64_t Read(void* buffer, uint64_t count) = 0;
    // A new member on the same entry, at the same position.
    virtual ComPtr<IArchiveFile> Clone() = 0;
    // The host file descriptor (valid while the member lives).
    virtual int GetHandle() = 0;
    // The host file's current absolute position.
    virtual int64_t GetFilePosition() = 0;
};

// A member paired with its decoder.
class ICompressedFile : public IUnknownLike {
public:
    // The decoded size.
    virtual int64_t GetSize() = 0;
    // The member's stored size.
    virtual int64_t GetCompressedSize() = 0;
    // Decodes the whole member into buffer (at least GetSize() bytes); returns the number
    // of bytes produced, 0 on failure. Never writes more than GetSize() bytes.
    virtual uint64_t Decompress(void* buffer) = 0;
};

// Read-only memory-mapped access to a raw member without copying it.
class IMappingFile : public IUnknownLike {
public:
    virtual int64_t GetSize() = 0;
    // The address of the member's byte at offset, valid for length bytes (0 = up to the
    // member's end) until the next Map or the object's end; nullptr when the range does
    // not lie inside the member and the host file, or the system refuses the view.
    virtual const uint8_t* Map(int64_t offset, uint32_t length) = 0;
    virtual ComPtr<IMappingFile> Clone() = 0;
};

// A small file-like reader with 32-bit positions, for the sound stream decoders.
class IStreamReader : public IUnknownLike {
public:
    // 1 on success, 0 on failure (the reader then stays closed).
    virtual int32_t Open(std::u16string_view path) = 0;
    virtual int32_t Close() = 0;
    virtual int32_t Read(void* buffer, int32_t bytes) = 0;
    // origin 0 start, 1 current, 2 end; the new position's low 32 bits, or -1.
    virtual int32_t Seek(int32_t offset, int origin) = 0;
    virtual int32_t Tell() = 0;
    virtual int64_t GetSize() = 0;
};

// Factories (each returns one reference, or nothing).
ComPtr<IArchive> CreateDirArchive(std::u16string_view directory);
ComPtr<IArchive> CreateSafArchive(std::u16string_view file);
ComPtr<IStreamReader> CreateStreamFileReader();
ComPtr<IStreamReader> CreateStreamArchiveReader(IArchive* archive);

} // namespace velmor
