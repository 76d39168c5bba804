// Glyphs drawn with an effect, cached beside a face entry's glyphs: the
// stroked outline of a glyph at a width.
#pragma once

#include "fonts/face_cache.h"

namespace vellix::detail {

// The widest outline a glyph is stroked with, in pixels: a stroked glyph
// is (glyph + 2 x width) square and stays cached, so the cost of a hostile
// width grows with its square.
constexpr int kMaxOutlineWidth = 64;

// The glyph of glyph index index in face stroked width pixels wide (1 to
// kMaxOutlineWidth) with FreeType's stroker, round joins and caps: the
// glyph and its border together, as 8-bit coverage, with left and top
// relative to the glyph's origin.  A glyph without an outline (an embedded
// strike) has its 8-bit coverage dilated by a disc of that radius instead.
// Cached under (index, width) until the face entry is freed; null when the
// glyph can't be loaded or stroked, when it would be larger than the cache
// keeps, or when memory runs out (nothing is cached then).
const GlyphCacheEntry *stroked_glyph(FaceCacheEntry *face, Uint32 index, int width);

// Frees face's effect glyphs and their index.
void free_effect_glyphs(FaceCacheEntry *face);

}  // namespace vellix::detail
