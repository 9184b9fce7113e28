/*
 * Looks pictures up by archive pointer and name in a vector kept oldest first. A hit moves to the
 * back; a miss is loaded and appended.
 */
#include "dxdraw/PictureCache.h"

#include "dxdraw/PictureLoader.h"

#include <utility>

namespace velmor::DxDraw {

ComPtr<DxSurface32> PictureCache::Load(IArchive* archive, std::u16string_view name, int optional) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->archive == archive && it->name == name) {
            Entry used = std::move(*it);
            m_entries.erase(it);
            m_entries.push_back(std::move(used));
            return m_entries.back().picture;
        }
    }
    ComPtr<DxSurface32> picture = LoadPicture(archive, name, optional);
    if (!picture || m_capacity == 0) {
        return picture;
    }
    // The vector never grows past capacity, so removing the front entry makes room.
    if (m_entries.size() == m_capacity) {
        m_entries.erase(m_entries.begin());
    }
    m_entries.push_back(Entry{archive, std::u16string(name), picture});
    return picture;
}

} // namespace velmor::DxDraw
