// The rasterised glyphs of one text font, kept so that a character typed again (and the
// shadow, outline and bold passes of the same character) is composed without drawing
// it into the scratch image again. Each glyph is kept as the weights the composition
// reads, so a cached glyph composes exactly as one rasterised afresh.
//
// The least recently used glyph goes first when the cache is full. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <vector>

namespace velmor::DxDraw {

class GlyphCache {
public:
    static constexpr size_t kDefaultCapacity = 384;

    // What a glyph was rasterised for: the character, its cell and the mode.
    struct Key {
        char32_t ch = 0;
        int32_t width = 0;
        int32_t height = 0;
        bool antialias = false;
        friend bool operator==(const Key&, const Key&) = default;
    };

    // A glyph as the composition reads it: one weight per pixel of its cell, row by
    // row. Anti-aliased, the sum of the 4 × 4 scratch pixels under the pixel (0 to
    // 240); otherwise 240 where the glyph covers the pixel. 0 leaves the pixel alone.
    struct Glyph {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<uint8_t> weights;
        // Per row, the columns [first, end) outside which every weight is 0.
        std::vector<std::pair<int32_t, int32_t>> spans;

        const uint8_t* Row(int32_t y) const { return weights.data() + size_t(y) * size_t(width); }
        // Works out the spans from the weights.
        void FindSpans();
    };

    explicit GlyphCache(size_t capacity = kDefaultCapacity) : m_capacity(capacity) {}
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // The glyph kept for `key`, now the most recently used; null when there is none.
    // The pointer stays valid until the glyph is dropped (by Insert, Clear or a
    // smaller capacity).
    const Glyph* Find(const Key& key);
    // Keeps `glyph` for `key` and returns it. With a capacity of 0 nothing is kept for
    // later: the glyph is held only until the next Insert, and Find never finds it.
    const Glyph* Insert(const Key& key, Glyph glyph);
    void Clear();
    void SetCapacity(size_t capacity);
    size_t Capacity() const { return m_capacity; }
    size_t Size() const { return m_order.size(); }

private:
    struct KeyHash {
        size_t operator()(const Key& k) const {
            uint64_t v = uint64_t(k.ch) | (uint64_t(uint16_t(k.width)) << 21) |
                         (uint64_t(uint16_t(k.height)) << 37) | (uint64_t(k.antialias) << 53);
            return std::hash<uint64_t>()(v);
        }
    };
    using Entry = std::pair<Key, Glyph>;

    void Trim();

    size_t m_capacity;
    std::list<Entry> m_order; // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> m_index;
    Glyph m_uncached; // the last glyph when nothing is kept
};

} // namespace velmor::DxDraw
