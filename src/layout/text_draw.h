// Drawing a prepared text's draw list: the plain drawing and the glyph
// layer of a styled one.
#pragma once

#include "layout/prepared_text.h"

namespace vellix::detail {

// What a styled drawing changes in the glyph layer: every glyph and bar in
// one colour, and every alpha scaled by opacity / 255 (255: unchanged).
struct GlyphLayerPaint {
    bool recolor;
    Uint8 r, g, b;
    int opacity;
};

// Draws the list with the text's top-left at (x, y) on surface, through
// blit (null: SDL's), clipped to the surface's clip rectangle; label: the
// surface is a label, whose bars carry alpha 255.  With a null paint the
// glyphs and bars are drawn as they were laid out.  Returns false when a
// glyph couldn't be composited (SDL's error string set).
bool draw_ops(const VellixText &text, SDL_Surface *surface, long long x, long long y, bool label, StrikeBlit blit,
              const GlyphLayerPaint *paint);

// The cache entry whose bitmap a draw op points to: every glyph op's does.
inline const GlyphCacheEntry &entry_of(const FT_Bitmap *bitmap) {
    return *reinterpret_cast<const GlyphCacheEntry *>(reinterpret_cast<const char *>(bitmap) -
                                                      offsetof(GlyphCacheEntry, bitmap));
}

// Draws op's glyph layer by layer when it is a layered colour glyph, its
// layers' paint made from paint as the glyph's own would be; false when it
// isn't one (nothing drawn).  drawn turns false when a layer couldn't be
// composited.
bool draw_colour_glyph(const VellixText &text, const DrawOp &op, SDL_Surface *surface, long long x, long long y,
                       const GlyphPaint &paint, const Scratch &scratch, bool &drawn);

// A bar of w x h pixels of full coverage as a bitmap: one row of 255s
// repeated by a pitch of 0.  row must hold w bytes of 255.
inline FT_Bitmap bar_bitmap(const Uint8 *row, int w, int h) {
    FT_Bitmap bar{};
    bar.width = static_cast<unsigned>(w);
    bar.rows = static_cast<unsigned>(h);
    bar.pitch = 0;
    bar.buffer = const_cast<Uint8 *>(row);
    bar.num_grays = 256;
    bar.pixel_mode = FT_PIXEL_MODE_GRAY;
    return bar;
}

// A row of at least w bytes of 255 in row, grown when shorter; null when
// memory runs out.
const Uint8 *full_row(Array<Uint8> &row, int w);

}  // namespace vellix::detail
