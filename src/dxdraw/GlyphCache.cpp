/*
 * Keeps rasterised glyphs in a list ordered from most to least recently used, with a hash map from
 * key to list node so lookups need not walk the list. Find and Insert both splice the touched node
 * to the front, and Trim drops nodes from the back until the size fits the capacity. A capacity of
 * 0 skips both containers and holds the glyph in one spare slot.
 */
#include "dxdraw/GlyphCache.h"

#include <utility>

namespace velmor::DxDraw {

// A row's span trims zero weights from both ends. For example, the row 0 0 7 3 0 gives {2, 4}. An
// all-zero row gives {width, width}, because first runs to width and end then stops at first.
void GlyphCache::Glyph::FindSpans() {
    spans.assign(size_t(height), {0, 0});
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = Row(y);
        int32_t first = 0, end = width;
        while (first < width && row[first] == 0) {
            ++first;
        }
        while (end > first && row[end - 1] == 0) {
            --end;
        }
        spans[size_t(y)] = {first, end};
    }
}

const GlyphCache::Glyph* GlyphCache::Find(const Key& key) {
    auto it = m_index.find(key);
    if (it == m_index.end()) {
        return nullptr;
    }
    // splice relinks the node without copying it, so the map's iterator and earlier pointers to
    // the glyph stay valid.
    m_order.splice(m_order.begin(), m_order, it->second);
    return &it->second->second;
}

const GlyphCache::Glyph* GlyphCache::Insert(const Key& key, Glyph glyph) {
    if (m_capacity == 0) {
        m_uncached = std::move(glyph);
        return &m_uncached;
    }
    auto it = m_index.find(key);
    if (it != m_index.end()) {
        // The existing node is reused, so a pointer already handed out for this key now reads the
        // new glyph.
        it->second->second = std::move(glyph);
        m_order.splice(m_order.begin(), m_order, it->second);
        return &it->second->second;
    }
    m_order.emplace_front(key, std::move(glyph));
    m_index.emplace(key, m_order.begin());
    // Trim runs after the new node is at the front, so at full capacity the one evicted is the
    // oldest, never the one just added.
    Trim();
    return &m_order.front().second;
}

void GlyphCache::Clear() {
    m_index.clear();
    m_order.clear();
    m_uncached = Glyph{};
}

void GlyphCache::SetCapacity(size_t capacity) {
    m_capacity = capacity;
    // A smaller capacity drops the oldest glyphs at once.
    Trim();
}

void GlyphCache::Trim() {
    while (m_order.size() > m_capacity) {
        // The map entry is erased first, because its key is read from the node about to be popped.
        m_index.erase(m_order.back().first);
        m_order.pop_back();
    }
}

} // namespace velmor::DxDraw
