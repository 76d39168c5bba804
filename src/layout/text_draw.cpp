// Drawing a prepared text, and rendering it into a label surface: the draw
// list composited, and nothing else, per glyph.
#include "layout/text_draw.h"
#include "layout/colour_images.h"
#include "layout/draw_list.h"

#include "layout/draw_effects.h"

#include <cstdlib>
#include <cstring>

namespace vellix::detail {
namespace {

bool fits_int(long long v) { return v >= -0x7FFFFFFFLL && v <= 0x7FFFFFFFLL; }

// A run's paint in a styled glyph layer.
GlyphPaint layer_paint(const GlyphPaint &laid_out, const GlyphLayerPaint *paint) {
    GlyphPaint out = laid_out;
    if (!paint) return out;
    if (paint->recolor) {
        out.r = paint->r;
        out.g = paint->g;
        out.b = paint->b;
    }
    if (paint->opacity != 255) out.alpha = static_cast<int>((static_cast<long long>(out.alpha) * paint->opacity + 127) / 255);
    return out;
}

}  // namespace

const Uint8 *full_row(Array<Uint8> &row, int w) {
    const auto size = static_cast<std::size_t>(w);
    if (row.size() < size) {
        if (!row.reserve(size)) return nullptr;
        row.clear();
        std::memset(row.append_unset(size), 255, size);
    }
    return row.begin();
}

// Bars are opaque fills unless a styled drawing fades them: they are then
// composited like glyphs of full coverage, at the opacity.
bool draw_ops(const VellixText &text, SDL_Surface *surface, long long x, long long y, bool label, StrikeBlit blit,
              const GlyphLayerPaint *paint) {
    bool drawn = true;
    DirectMemo memo;
    const Scratch scratch{&text.scratch, true, blit, &memo};
    Array<Uint8> full;
    for (const DrawOp &op : DrawList(text)) {
        const Run &run = text.runs[op.run];
        const long long ox = x + op.x;
        const long long oy = y + op.y;
        if (op.bitmap) {
            // Each strike of a bold glyph is composited and clipped on its
            // own.  The plain calls' second strike reuses the first one's
            // clipped rectangle, which loses the columns the shift brings
            // back in where the clip rectangle cuts the glyph on the left;
            // clipped this way, a drawing inside the clip rectangle is the
            // drawing without it, and what a label blitted there gives.
            GlyphPaint strike = layer_paint(run.paint, paint);
            if (strike.alpha == 0) continue;
            if (run.colour && draw_colour_glyph(text, op, surface, x, y, strike, scratch, drawn)) continue;
            if (op.bitmap->pixel_mode == FT_PIXEL_MODE_BGRA) {
                if (draw_colour_image(surface, *op.bitmap, ox, oy, strike.alpha, scratch.blit) != 0) drawn = false;
                continue;
            }
            strike.bold = false;
            const int strikes = run.paint.bold ? 2 : 1;
            for (int k = 0; k < strikes; ++k) {
                const long long sx = ox + (k == 0 ? 0 : run.paint.bold_offset);
                if (fits_int(sx) && fits_int(oy) &&
                    composite_bitmap(surface, *op.bitmap, static_cast<int>(sx), static_cast<int>(oy), strike,
                                     scratch) != 0) {
                    drawn = false;
                }
            }
            continue;
        }
        if (!fits_position(ox) || !fits_position(oy)) continue;
        GlyphPaint bar_paint = layer_paint(run.paint, paint);
        if (paint && paint->opacity != 255) {
            if (paint->opacity == 0 || op.w == 0 || op.h == 0) continue;
            const Uint8 *row = full_row(full, op.w);
            if (!row) {
                SDL_OutOfMemory();
                drawn = false;
                continue;
            }
            bar_paint.alpha = paint->opacity;
            bar_paint.italic = bar_paint.bold = false;
            if (composite_bitmap(surface, bar_bitmap(row, op.w, op.h), static_cast<int>(ox), static_cast<int>(oy),
                                 bar_paint, scratch) != 0)
                drawn = false;
            continue;
        }
        SDL_Rect bar;
        bar.x = static_cast<Sint16>(ox);
        bar.y = static_cast<Sint16>(oy);
        bar.w = static_cast<Uint16>(op.w);
        bar.h = static_cast<Uint16>(op.h);
        const Uint32 colour = label ? SDL_MapRGBA(surface->format, bar_paint.r, bar_paint.g, bar_paint.b, 255)
                                    : SDL_MapRGB(surface->format, bar_paint.r, bar_paint.g, bar_paint.b);
        SDL_FillRect(surface, &bar, colour);
    }
    return drawn;
}

}  // namespace vellix::detail

using namespace vellix::detail;

// Clipped by the surface's clip rectangle alone: ink past the box (an
// italic or bold overhang, an underline past the last advance, an accent
// above the first line) is drawn whole.
extern "C" VELLIX_API int VellixTextDraw(SDL_Surface *surface, int x, int y, const VellixText *text) {
    if (!usable(text)) return -1;
    if (!surface) {
        SDL_SetError("VellixTextDraw: null surface");
        return -1;
    }
    return draw_ops(*text, surface, x, y, false, nullptr, nullptr) ? 0 : -1;
}

extern "C" VELLIX_API SDL_Surface *VellixTextToSurface(const VellixText *text) {
    if (!usable(text)) return nullptr;
    return styled_label(*text, plain_effects(), "VellixTextToSurface");
}
