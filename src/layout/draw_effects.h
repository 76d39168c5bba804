// Draw-time effects of prepared texts: a style read and checked, the
// styled ink box, and the layers drawn (shadow, outline, glyphs).
#pragma once

#include "layout/text_draw.h"

namespace vellix::detail {

// Caps of a style's fields.  A blur's cost grows with its radius times
// the shadow's area, and its margin with the radius; an outline's stroked
// glyphs are cached and grow with the square of the width (glyph_effects.h
// holds that cap); an offset past 16384 pixels puts the shadow off any SDL
// 1.2 surface, whose positions are 16-bit.
constexpr int kMaxBlurRadius = 64;
constexpr int kMaxShadowOffset = 16384;

// A style as it is drawn: alphas already scaled by the opacity.
struct Effects {
    GlyphLayerPaint glyphs;
    int outline;  // width, 0: none
    Uint8 outline_r, outline_g, outline_b;
    int outline_alpha;       // drawn
    int outline_mask_alpha;  // the outline's own, counted in the shadow
    int shadow_x, shadow_y, blur;
    Uint8 shadow_r, shadow_g, shadow_b;
    int shadow_alpha;  // drawn; 0: no shadow
};

// Reads style for call (named in the error): fields past its size count
// as 0.  False, with SDL's error string set, for a refused style.
bool read_style(const VellixDrawStyle &style, const char *call, Effects &out);

// A rectangle relative to the text's top-left, right and bottom exclusive;
// empty when x1 <= x0 or y1 <= y0.
struct InkBox {
    long long x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// Every pixel the styled drawing may touch.
InkBox styled_ink(const VellixText &text, const Effects &effects);

// The effects of a zero style: the glyphs and bars as laid out, nothing
// else.  Its ink box and label are the plain drawing's.
Effects plain_effects();

// A new label of the styled text: ARGB 8888 with per-pixel alpha, covering
// the box and the ink box, its (0, 0) at (min(0, ink x), min(0, ink y))
// from the box's top-left.  Null, with SDL's error string set (naming
// call), when it can't be made or drawn.
SDL_Surface *styled_label(const VellixText &text, const Effects &effects, const char *call);

// Draws the layers with the text's top-left at (x, y), clipped to the
// surface's clip rectangle; label and blit as for draw_ops.  False when
// something couldn't be drawn (SDL's error string set); the rest is.
bool draw_styled(const VellixText &text, SDL_Surface *surface, long long x, long long y, bool label, StrikeBlit blit,
                 const Effects &effects);

}  // namespace vellix::detail
