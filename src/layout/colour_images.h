// Colour images in a prepared text's drawing: the glyphs of a face of
// colour strikes, kept scaled as premultiplied BGRA (fonts/glyph_cache.h).
#pragma once

#include "layout/prepared_text.h"
#include "text/composite.h"

namespace vellix::detail {

// Draws a premultiplied BGRA bitmap with its top-left corner at (x, y) at
// alpha (0..255) of its own opacity: made a straight ARGB surface and
// blitted with SDL's per-pixel alpha blit (or blit, when not null, as a
// label takes it).  The text's colour doesn't enter it.  0 when drawn (or
// nothing to draw), -1 with SDL's error string set when memory runs out.
int draw_colour_image(SDL_Surface *surface, const FT_Bitmap &bitmap, long long x, long long y, int alpha,
                      StrikeBlit blit);

}  // namespace vellix::detail
