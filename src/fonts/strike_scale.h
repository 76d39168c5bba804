// Colour strikes drawn at a text's size: an image of a bitmap strike
// (premultiplied BGRA, as FreeType hands CBDT and sbix glyphs under
// FT_LOAD_COLOR) averaged over areas into the image at size / ppem of its
// size.
#pragma once

#include "core/common.h"

namespace vellix::detail {

// Where a strike image of width x rows pixels, its corner left pixels right
// of the pen and top pixels above the baseline, lands at size pixels per em
// from a strike of ppem (both at least 1): the image is scaled as a picture,
// its width and rows rounded up to whole pixels, its corner rounded to the
// nearest pixel.
struct ScaledImage {
    unsigned width;
    unsigned rows;
    Sint32 left;
    Sint32 top;
};
ScaledImage scaled_image(unsigned width, unsigned rows, Sint32 left, Sint32 top, unsigned size, unsigned ppem);

// Averages the premultiplied BGRA image in (width x rows, in_pitch bytes a
// row) into out (out_width x out_rows from scaled_image, out_pitch bytes a
// row): each output pixel is the mean of the source area it covers, each
// source pixel weighted by the part of it inside, rounded to nearest.  The
// area past the image's right and bottom edges counts as transparent.
void area_scale_bgra(const Uint8 *in, unsigned width, unsigned rows, int in_pitch, unsigned size, unsigned ppem,
                     Uint8 *out, unsigned out_width, unsigned out_rows, int out_pitch);

}  // namespace vellix::detail
