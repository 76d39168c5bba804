// Compositing one glyph bitmap through the scratch surface.
#pragma once

#include "core/common.h"
#include "text/coverage_blend.h"

namespace vellix::detail {

// Whether a position travels in the signed 16 bits of an SDL_Rect without
// wrapping around.
constexpr bool fits_position(long long v) { return v >= -32768 && v <= 32767; }

// The italic slant per row is 0.26 held as a float (bits 0x3E851EB8),
// slightly below 0.26, widened to double so that row counts times the slant
// are exact: 50 rows slant by 12 columns, not 13; 100 rows by 25, not 26.
constexpr double kItalicSlant = static_cast<double>(0.26f);

// Columns by which the row `rows_below` rows above the bottom edge is
// shifted right; the product is truncated toward zero (a glyph's own rows
// are never below it; an outline's may be, and shift left).
inline int italic_shift(int rows_below) { return static_cast<int>(rows_below * kItalicSlant); }

// Whether surface is VellixCharSurface, which no call may draw onto: a glyph
// that doesn't fit the scratch surface replaces it in the middle of the call,
// and SDL would then blit into the freed one.  When it is, SDL's error string
// says so and the caller returns -1 before drawing anything.
bool refuse_scratch_destination(const SDL_Surface *surface);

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

// What compositing reads of a description, held apart so that prepared text
// can keep it per run instead of a whole FontDesc.
struct GlyphPaint {
    Uint8 r, g, b;
    int alpha;
    bool italic;
    bool bold;  // struck twice, bold_offset apart
    int bold_offset;
};

// Blits the prepared rectangle of the scratch surface onto surface at
// target, as SDL_UpperBlit does (which is what is used without one).
using StrikeBlit = void (*)(SDL_Surface *scratch, SDL_Rect *source, SDL_Surface *surface, SDL_Rect *target);

// Combines the prepared rectangle of the scratch surface with the label
// under it by the "over" rule, colour and alpha alike: the blit of labels.
// Clipped like SDL_UpperBlit.  Coverage composited with it as the blit is
// blended straight into the label by the same rule.
void blend_over(SDL_Surface *scratch, SDL_Rect *source, SDL_Surface *label, SDL_Rect *target);

// The scratch surface a compositing goes through.  The plain calls use
// VellixCharSurface: RGBA with alpha in the low byte, replaced at exactly a
// glyph's size whenever one doesn't fit, messages printed.  A prepared text
// has its own: ARGB 8888 with alpha in the high byte (the layout SDL's
// optimised alpha blitters take), grown to the largest glyph seen and never
// replaced for a smaller one, and silent on failure (compositing still
// returns -1, with SDL's error string set).
struct Scratch {
    SDL_Surface **surface;
    bool own_layout;
    StrikeBlit blit;
    // What a drawing of many glyphs onto one surface finds once instead of
    // per glyph (null for none): see DirectMemo.
    struct DirectMemo *memo = nullptr;
};

// A drawing's direct blend into one surface: the surface's rule, looked up
// at its first glyph, and the target of the last colour blended.  Neither
// changes while the surface's format and the colour don't, and a drawing
// calls no host code that could replace the format.
struct DirectMemo {
    bool have_rule = false;
    CoverageRule rule = CoverageRule::kNone;
    bool have_target = false;
    Uint8 r = 0, g = 0, b = 0;
    CoverageTarget target{};
};

// The same procedure through a scratch surface of the caller's.  A
// prepared text's own scratch surface is only the way of last resort: 8-bit
// coverage goes straight into a 32-bit destination of whole byte channels
// wherever the blend of the SDL in use is reproduced to the bit
// (text/coverage_blend.h), and into labels when blit is blend_over; the
// destination is locked around it when SDL_MUSTLOCK says so.
int composite_bitmap(SDL_Surface *surface, const FT_Bitmap &bitmap, int x, int y, const GlyphPaint &paint,
                     const Scratch &scratch);

}  // namespace vellix::detail
