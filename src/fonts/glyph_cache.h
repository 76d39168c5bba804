// The glyph cache's private side: the index kept beside each face entry's
// glyph list, and the lookup the text walk calls directly.
#pragma once

#include "core/common.h"

namespace vellix::detail {

// Maps a glyph index to its entry in a face entry's glyph list.  Open
// addressing with linear probing over a power-of-two table that is never
// more than half full; the glyph index is stored beside the entry pointer
// so that a probe never touches the entries themselves.  A slot whose entry
// is null is empty.  All zero is a valid empty index.
struct GlyphSlot {
    Uint32 index;
    GlyphCacheEntry *entry;
};

struct GlyphIndex {
    GlyphSlot *slots;
    Uint32 capacity;  // 0 or a power of two
    Uint32 count;
};

// The glyph of glyph index index in face, rendered and cached on first use;
// null when FreeType can't load it or memory runs out (nothing is cached
// then).  face must be a live face cache entry.
GlyphCacheEntry *glyph(FaceCacheEntry *face, Uint32 index);

// Frees face's glyph entries one by one from the head of its list, newest
// first, and then its index.  Leaves glyphs null.
void free_glyphs(FaceCacheEntry *face);

}  // namespace vellix::detail
