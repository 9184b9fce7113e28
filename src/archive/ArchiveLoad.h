// Whole-member loading, the usual way in: ask for the decoded size, provide a buffer and
// decode into it.
#pragma once

#include "archive/IArchive.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace velmor {

// The whole decoded member. With buffer == nullptr, one buffer of the decoded size is
// allocated with malloc (the caller frees it with free); otherwise buffer must hold the
// decoded size. size (when given) receives the decoded size. Nothing when the member
// does not resolve or does not decode in full (an allocated buffer is then freed).
void* LoadArchiveFile(IArchive* archive, std::u16string_view path, void* buffer = nullptr,
                      uint64_t* size = nullptr);

// The same followed by one zero byte (so buffer must hold the decoded size + 1); size
// receives the length that the decoder returned, which is 0 (an empty text) when the
// member fails to decode.
void* LoadArchiveText(IArchive* archive, std::u16string_view path, void* buffer = nullptr,
                      uint64_t* size = nullptr);

// Frees what the loaders allocate.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using LoadedBuffer = std::unique_ptr<uint8_t[], FreeDeleter>;

} // namespace velmor
