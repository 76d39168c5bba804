// Glyph coverage blended straight into a 32-bit destination, pixel for
// pixel what SDL's blit of the prepared text's ARGB 8888 scratch surface
// would give there, or by the labels' "over" rule.
#pragma once

#include "core/common.h"

#include <cstddef>

namespace vellix::detail {

// How a row of coverage is blended into a destination's pixels.
enum class CoverageRule : Uint8 {
    kNone,             // no direct rule: the scratch surface and SDL's blit
    kSdlSameOrder,     // SDL 1.2.15, destination in the source's XRGB order
    kSdlOtherOrder,    // SDL 1.2.15, any other order of byte channels
    kCompatSameOrder,  // sdl12-compat (over SDL 2), XRGB
    kLabelOver,        // a label: colour and alpha combined by "over"
};

// Everything a row blend reads: the rule, the destination's layout and the
// paint's colour in it.
struct CoverageTarget {
    CoverageRule rule;
    Uint8 shift[3];      // bit positions of red, green, blue in a pixel
    Uint32 colour_mask;  // the three colour bytes
    Uint32 alpha_mask;   // the destination's alpha byte, 0 when it has none
    Uint32 colour;       // r, g, b at their positions, 0 elsewhere
    Uint8 r, g, b;
};

// The rule by which a blit of an ARGB 8888 surface with per-pixel alpha
// (SDL_SRCALPHA) onto surface is reproduced bit for bit by this linked
// SDL, or kNone when none is: surfaces other than 32 bits of whole byte
// channels, and channel orders whose blend this library can't match
// under the runtime in use.  Each layout is checked once against SDL's
// own blit of a table of colours, coverages and destination pixels; a
// layout that doesn't agree keeps SDL's blit.
CoverageRule sdl_coverage_rule(const SDL_Surface *surface);

// The target for painting in (r, g, b) under rule onto surface.
CoverageTarget coverage_target(CoverageRule rule, const SDL_Surface *surface, Uint8 r, Uint8 g, Uint8 b);

// Blends count pixels of coverage (each scaled by opacity as the scratch
// surface holds it: unchanged at 255, else the low byte of (c * opacity)
// >> 8) into the row of 32-bit pixels at out.  Coverage 0 leaves a pixel
// as it is under every rule.
void blend_coverage_row(const CoverageTarget &target, Uint32 *out, const Uint8 *coverage, int count, int opacity);

// The same for rows rows of count pixels each: row j of the coverage at
// coverage + j * coverage_pitch into the pixels at out + j * pitch bytes.
void blend_coverage_rows(const CoverageTarget &target, Uint8 *out, std::ptrdiff_t pitch, const Uint8 *coverage,
                         std::ptrdiff_t coverage_pitch, int count, int rows, int opacity);

}  // namespace vellix::detail
