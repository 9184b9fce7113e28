// The pictures drawn most recently, kept decoded: the commands of a scene draw the same
// background and characters again and again, and decoding a picture costs many times
// what keeping it does.
#pragma once

#include "archive/IArchive.h"
#include "dxdraw/DxSurface32.h"
#include "lib/ComPtr.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::DxDraw {

class PictureCache {
public:
    // Keeps at most `capacity` pictures; the one used longest ago goes first.
    explicit PictureCache(size_t capacity) : m_capacity(capacity) {}

    // The picture `name` of `archive`, as LoadPicture(archive, name, optional) gives it,
    // errors included; while it stays here, the same surface each time. The surface is
    // shared: it is drawn from, never on. A picture that is missing is looked for again
    // next time. The archive must outlive the cache's pictures of it.
    ComPtr<DxSurface32> Load(IArchive* archive, std::u16string_view name, int optional);
    size_t Size() const { return m_entries.size(); }

private:
    struct Entry {
        IArchive* archive = nullptr;
        std::u16string name;
        ComPtr<DxSurface32> picture;
    };

    size_t m_capacity;
    std::vector<Entry> m_entries; // the most recently used last
};

} // namespace velmor::DxDraw
