// Compositing one glyph bitmap through the scratch surface.
#pragma once

#include "core/common.h"

namespace vellix::detail {

// Whether a position travels in the signed 16 bits of an SDL_Rect without
// wrapping around.
constexpr bool fits_position(long long v) { return v >= -32768 && v <= 32767; }

// Draws bitmap with its top-left at (x, y) on surface in desc's colour and
// opacity, slanted when desc is italic and struck twice, desc.face's
// bold_offset apart, when it is bold.  This is the whole procedure except
// the alpha-0 shortcut, which VellixBlitFTBitmap and the drawing loop each
// handle their own way.  Returns 0 when drawn or clipped away, -1 after its
// message when the scratch surface can't be made or the bitmap isn't 8-bit
// grey.  A strike whose position doesn't fit the 16 bits of an SDL_Rect is
// not drawn (the second strike checks x + bold_offset); a bold desc whose
// face is null is struck once.  Costs no allocation unless the scratch
// surface has to be replaced.
int composite_bitmap(SDL_Surface *surface, const FT_Bitmap &bitmap, int x, int y, const FontDesc &desc);

}  // namespace vellix::detail
