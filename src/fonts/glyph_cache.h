// The glyph cache's private side: the index kept beside each face entry's
// glyph list, and the lookup the text walk calls directly.
#pragma once

#include "fonts/slot_table.h"

namespace vellix::detail {

// Maps a glyph index to its entry in a face entry's glyph list.  The glyph
// index is stored beside the entry pointer so that a probe never touches
// the entries themselves.  A slot whose entry is null is empty.
struct GlyphSlot {
    Uint32 index;
    GlyphCacheEntry *entry;

    bool empty() const { return entry == nullptr; }
    bool same_key(const GlyphSlot &other) const { return index == other.index; }
    // Fibonacci hashing: the top bits of index times 2^32 / phi spread dense
    // runs of glyph indices and strided ones alike over the table.
    Uint32 home(Uint32 capacity) const {
        const int shift = __builtin_clz(capacity) + 1;  // 32 - log2(capacity)
        return (index * 0x9E3779B9u) >> shift;
    }
};

using GlyphIndex = SlotTable<GlyphSlot>;

// The largest glyph the cache keeps (stroked glyphs included).  SDL 1.2
// keeps a surface's row length in 16 bits, so no surface row holds a glyph
// much wider than this, and a glyph this large is of no use to any text;
// its coverage alone could take gigabytes at the sizes a tag can ask for.
constexpr unsigned kMaxGlyphSide = 16384;
constexpr std::size_t kMaxGlyphCoverage = std::size_t{64} << 20;

// Whether a bitmap of width x rows, row_bytes bytes a row, is small enough
// to keep.
constexpr bool within_bound(unsigned width, unsigned rows, std::size_t row_bytes) {
    return width <= kMaxGlyphSide && rows <= kMaxGlyphSide &&
           static_cast<std::size_t>(rows) * row_bytes <= kMaxGlyphCoverage;
}

// The glyph of glyph index index in face, rendered and cached on first use;
// null when FreeType can't load it or memory runs out (nothing is cached
// then).  face must be a live face cache entry.
GlyphCacheEntry *glyph(FaceCacheEntry *face, Uint32 index);

// A new entry for glyph index index whose bitmap (FreeType's pixel_mode,
// 256 greys) is width x rows pixels, pitch bytes a row, held in the
// entry's own block and all 0; null when memory runs out.  The caller
// fills the pixels and the metrics.
GlyphCacheEntry *new_glyph_entry(Uint32 index, unsigned width, unsigned rows, unsigned pitch,
                                 unsigned char pixel_mode);

// Frees face's glyph entries one by one from the head of its list, newest
// first, and then its index.  Leaves glyphs null.
void free_glyphs(FaceCacheEntry *face);

}  // namespace vellix::detail
