// Layered colour glyphs (COLR version 0 with CPAL): a glyph's layers, each
// an ordinary glyph of the face drawn in a palette colour.
#pragma once

#include "fonts/face_cache.h"

namespace vellix::detail {

// One layer: its glyph, and its colour from the face's first palette, or
// foreground for the palette's foreground entry (the text's colour).
struct ColourLayer {
    const GlyphCacheEntry *entry;
    bool foreground;
    Uint8 r, g, b, alpha;
};

// The layers of glyph index in face, bottom first, into layers (at most
// capacity of them, the rest dropped); returns how many there are, 0 when
// the glyph has no colour layers.  Layers whose glyph can't be loaded are
// left out.
int colour_layers(FaceCacheEntry *face, Uint32 index, ColourLayer *layers, int capacity);

// The most layers drawn of one glyph.
constexpr int kMaxColourLayers = 64;

}  // namespace vellix::detail
