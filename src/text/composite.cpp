// Compositing one glyph bitmap through the scratch surface.
//
// The plain calls blend nothing themselves.  A glyph is written into
// VellixCharSurface, a 32-bit RGBA software surface: the colour bytes of the
// blitted rectangle hold the description's colour, the alpha bytes the
// glyph's coverage scaled by the description's opacity.  SDL's alpha blit
// then blends that rectangle onto the destination, once, or twice
// bold_offset apart for bold.  A prepared text blends its coverage straight
// into the destination wherever that gives SDL's very pixels
// (text/coverage_blend.h), and goes through its own scratch surface only
// elsewhere.
#include "text/composite.h"
#include "core/messages.h"
#include "text/coverage_blend.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

extern "C" {
VELLIX_API SDL_Surface *VellixCharSurface = nullptr;
}

namespace vellix::detail {
namespace {

// The alpha byte for coverage c at an opacity other than 255: the low 8
// bits of (c * alpha) >> 8, so that an opacity below 255 never reaches full
// alpha and one the host set outside 0 to 255 still fills only this byte.
// Worked in unsigned arithmetic, whose low bits are those of the exact
// product, so that no opacity overflows.
inline Uint8 scaled_coverage(Uint8 c, int alpha) {
    return static_cast<Uint8>((static_cast<Uint32>(c) * static_cast<Uint32>(alpha)) >> 8);
}

// The scratch surface's layout: RGBA from the most significant byte down,
// blitted with its per-pixel alpha.
SDL_Surface *create_scratch(int width, int rows) {
    return SDL_CreateRGBSurface(SDL_SRCALPHA, width, rows, 32, 0xFF000000u, 0x00FF0000u, 0x0000FF00u,
                                0x000000FFu);
}

// A prepared text's scratch layout: ARGB from the most significant byte down.
SDL_Surface *create_own_scratch(int width, int rows) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, width, rows, 32, 0x00FF0000u, 0x0000FF00u,
                                0x000000FFu, 0xFF000000u);
}

// SDL_MapRGBA(format, r, g, b, 0) for the own layout's format, without the
// call: the colour in the low three bytes, alpha 0.
inline Uint32 own_blank(const GlyphPaint &paint) {
    return static_cast<Uint32>(paint.r) << 16 | static_cast<Uint32>(paint.g) << 8 | paint.b;
}

#if defined(__SSE2__)
// Four pixels of the own layout from four coverage bytes: each byte to the
// top byte of its own 32-bit lane, the colour below it.
inline void store_four(Uint32 *pixel, const Uint8 *coverage, __m128i colour) {
    int four;
    std::memcpy(&four, coverage, sizeof four);
    const __m128i zero = _mm_setzero_si128();
    const __m128i high = _mm_unpacklo_epi16(zero, _mm_unpacklo_epi8(zero, _mm_cvtsi32_si128(four)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(pixel), _mm_or_si128(colour, high));
}
#endif

// The one-store fill of a whole upright glyph in the own layout: colour and
// coverage (scaled by opacity) in the high byte, row by row, the very bytes
// of the general one-store loop below.  Running text is mostly glyphs a few
// pixels wide, too narrow for the compiler's vector loop, so at full
// opacity a row at least four pixels wide goes in four pixels per step, the
// last step ending at the row's end (it may store again what the step
// before it stored).
void fill_own(Uint8 *pixels, int pitch, const FT_Bitmap &bitmap, Uint32 blank, int alpha) {
    const int rows = static_cast<int>(bitmap.rows);
    const int width = static_cast<int>(bitmap.width);
    // A bitmap without pixels has none to write, and the scratch surface
    // made for it may have no pixel memory to step through.
    if (width <= 0 || rows <= 0) return;
    const Uint8 *coverage = bitmap.buffer;
    if (alpha != 255) {
        for (int j = 0; j < rows; ++j, coverage += bitmap.pitch, pixels += pitch) {
            Uint32 *pixel = reinterpret_cast<Uint32 *>(pixels);
            for (int i = 0; i < width; ++i)
                pixel[i] = blank | static_cast<Uint32>(scaled_coverage(coverage[i], alpha)) << 24;
        }
        return;
    }
#if defined(__SSE2__)
    if (width >= 4) {
        const __m128i colour = _mm_set1_epi32(static_cast<int>(blank));
        for (int j = 0; j < rows; ++j, coverage += bitmap.pitch, pixels += pitch) {
            Uint32 *pixel = reinterpret_cast<Uint32 *>(pixels);
            for (int i = 0; i + 4 < width; i += 4) store_four(pixel + i, coverage + i, colour);
            store_four(pixel + width - 4, coverage + width - 4, colour);
        }
        return;
    }
#endif
    for (int j = 0; j < rows; ++j, coverage += bitmap.pitch, pixels += pitch) {
        Uint32 *pixel = reinterpret_cast<Uint32 *>(pixels);
        for (int i = 0; i < width; ++i) pixel[i] = blank | static_cast<Uint32>(coverage[i]) << 24;
    }
}

// Byte offset of the alpha byte within a scratch pixel, from the format's
// alpha shift: byte 0 on a little-endian machine.
inline int alpha_byte(const SDL_PixelFormat &format) {
    const int low_byte = format.Ashift / 8;
    return SDL_BYTEORDER == SDL_LIL_ENDIAN ? low_byte : 3 - low_byte;
}

// Blits the prepared rectangle (sx, sy, sw, sh) of the scratch surface to
// (dx, dy), and, for bold, once more bold_offset columns to the right.
void blit_strikes(SDL_Surface *scratch, SDL_Surface *surface, int sx, int sy, int sw, int sh, int dx, int dy,
                  int x, bool second_strike, int bold_offset, StrikeBlit blit) {
    SDL_Rect source;
    source.x = static_cast<Sint16>(sx);
    source.y = static_cast<Sint16>(sy);
    source.w = static_cast<Uint16>(sw);
    source.h = static_cast<Uint16>(sh);
    SDL_Rect target;
    target.x = static_cast<Sint16>(dx);
    target.y = static_cast<Sint16>(dy);
    target.w = target.h = 0;
    if (blit) {
        blit(scratch, &source, surface, &target);
    } else {
        SDL_UpperBlit(scratch, &source, surface, &target);
    }

    // The second strike reuses the clipped rectangle; SDL clips it to the
    // clip rectangle itself.  A strike whose column would wrap around in the
    // 16 bits of an SDL_Rect isn't drawn.
    if (second_strike && fits_position(static_cast<long long>(x) + bold_offset) &&
        fits_position(static_cast<long long>(dx) + bold_offset)) {
        target.x = static_cast<Sint16>(dx + bold_offset);
        target.y = static_cast<Sint16>(dy);
        target.w = target.h = 0;
        if (blit) {
            blit(scratch, &source, surface, &target);
        } else {
            SDL_UpperBlit(scratch, &source, surface, &target);
        }
    }
}

// The blend of the scratch surface's rectangle (sx, sy, sw, sh) at (dx,
// dy), done from the coverage itself: scratch row j is bitmap row j moved
// right by its slant, and the columns the bitmap doesn't cover hold alpha
// 0, which no rule blends.  A destination that can't be locked, or that is
// locked already, is left as it is, as SDL's blit leaves it.
void blend_direct(SDL_Surface *surface, const FT_Bitmap &bitmap, const GlyphPaint &desc, CoverageRule rule, int sx,
                  int sy, int sw, int sh, int dx, int dy, DirectMemo *memo) {
    // SDL's blit refuses a destination the caller holds locked.
    if (sw <= 0 || sh <= 0 || surface->locked) return;
    const bool lock = SDL_MUSTLOCK(surface);
    if (lock && SDL_LockSurface(surface) != 0) return;
    CoverageTarget own_target;
    const CoverageTarget *found = &own_target;
    if (memo) {
        if (!memo->have_target || memo->r != desc.r || memo->g != desc.g || memo->b != desc.b) {
            memo->target = coverage_target(rule, surface, desc.r, desc.g, desc.b);
            memo->r = desc.r;
            memo->g = desc.g;
            memo->b = desc.b;
            memo->have_target = true;
        }
        found = &memo->target;
    } else {
        own_target = coverage_target(rule, surface, desc.r, desc.g, desc.b);
    }
    const CoverageTarget &target = *found;
    const int rows = static_cast<int>(bitmap.rows);
    const int width = static_cast<int>(bitmap.width);
    Uint8 *const first = static_cast<Uint8 *>(surface->pixels) + static_cast<std::ptrdiff_t>(dy) * surface->pitch;
    if (!desc.italic) {
        // Upright: the same columns of every row.
        const int to = sx + sw < width ? sx + sw : width;
        if (sx < to)
            blend_coverage_rows(target, first + static_cast<std::ptrdiff_t>(dx) * 4, surface->pitch,
                                bitmap.buffer + static_cast<std::ptrdiff_t>(sy) * bitmap.pitch + sx, bitmap.pitch,
                                to - sx, sh, desc.alpha);
    } else {
        for (int j = sy; j < sy + sh; ++j) {
            const int shift = italic_shift(rows - j);
            const int from = sx - shift > 0 ? sx - shift : 0;
            const int to = sx + sw - shift < width ? sx + sw - shift : width;
            if (from >= to) continue;
            auto *out = reinterpret_cast<Uint32 *>(first + static_cast<std::ptrdiff_t>(j - sy) * surface->pitch) +
                        (dx + from + shift - sx);
            blend_coverage_row(target, out, bitmap.buffer + static_cast<std::ptrdiff_t>(j) * bitmap.pitch + from,
                               to - from, desc.alpha);
        }
    }
    if (lock) SDL_UnlockSurface(surface);
}

// Composites bitmap with its top-left at (x, y), both within the 16-bit
// range, and, when second_strike is set, blits the same rectangle again
// bold_offset columns to the right.
int composite_at(SDL_Surface *surface, const FT_Bitmap &bitmap, int x, int y, const GlyphPaint &desc,
                 bool second_strike, int bold_offset, const Scratch &where) {
    const int rows = static_cast<int>(bitmap.rows);
    const int width = static_cast<int>(bitmap.width);
    const bool italic = desc.italic;
    const int full_width = italic ? width + italic_shift(rows) : width;

    // Rejection against the clip rectangle.  The tests are strict: a glyph
    // that only touches an edge goes on and its blit covers no pixel.
    const SDL_Rect &clip = surface->clip_rect;
    const int clip_right = clip.x + clip.w;
    const int clip_bottom = clip.y + clip.h;
    int dx = x;
    int dy = y;
    if (dx > clip_right || dy > clip_bottom || clip.y > dy + rows || clip.x > dx + full_width) return 0;

    // The source rectangle, clipped right, bottom, left, top in turn.  After
    // the rejection above none of its values is negative.
    int sx = 0;
    int sy = 0;
    int sw = full_width;
    int sh = rows;
    if (dx + sw > clip_right) sw = clip_right - dx;
    if (dy + sh > clip_bottom) sh = clip_bottom - dy;
    if (dx < clip.x) {
        const int d = clip.x - dx;
        sw -= d;
        sx += d;
        dx = clip.x;
    }
    if (dy < clip.y) {
        const int d = clip.y - dy;
        sh -= d;
        sy += d;
        dy = clip.y;
    }

    if (where.own_layout && !second_strike && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        CoverageRule rule = CoverageRule::kNone;
        if (where.blit == blend_over) {
            rule = CoverageRule::kLabelOver;
        } else if (where.blit == nullptr) {
            DirectMemo *const memo = where.memo;
            if (memo && memo->have_rule) {
                rule = memo->rule;
            } else {
                rule = sdl_coverage_rule(surface);
                if (memo) {
                    memo->rule = rule;
                    memo->have_rule = true;
                }
            }
        }
        if (rule != CoverageRule::kNone) {
            blend_direct(surface, bitmap, desc, rule, sx, sy, sw, sh, dx, dy, where.memo);
            return 0;
        }
    }

    // The scratch surface is replaced, at exactly this glyph's size, only
    // when the glyph doesn't fit it; otherwise it is reused as it is.
    // An own scratch surface grows instead, to the larger of its old and
    // the glyph's size in each direction, and keeps that size.
    SDL_Surface *scratch = *where.surface;
    int scratch_width = full_width;
    int scratch_rows = rows;
    if (scratch && (full_width > scratch->w || rows > scratch->h)) {
        if (where.own_layout) {
            if (scratch->w > scratch_width) scratch_width = scratch->w;
            if (scratch->h > scratch_rows) scratch_rows = scratch->h;
        }
        SDL_FreeSurface(scratch);
        *where.surface = scratch = nullptr;
    }
    if (!scratch) {
        scratch = where.own_layout ? create_own_scratch(scratch_width, scratch_rows)
                                   : create_scratch(scratch_width, scratch_rows);
        if (!scratch) {
            if (!where.own_layout) message("Can`t get char surface : %s", SDL_GetError());
            return -1;
        }
        *where.surface = scratch;
    }

    // The scratch surface carries nothing from the glyph before: every pixel
    // that is blitted gets the colour with alpha 0 first, so that pixels
    // beside the slanted rows of an italic glyph stay transparent.
    Uint8 *const pixels = static_cast<Uint8 *>(scratch->pixels);
    const int pitch = scratch->pitch;
    const Uint32 blank = where.own_layout ? own_blank(desc) : SDL_MapRGBA(scratch->format, desc.r, desc.g, desc.b, 0);
    const int alpha = desc.alpha;
    const bool whole = !italic && sx == 0 && sy == 0 && sw == width && sh == rows;
    if (whole && where.own_layout && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        fill_own(pixels, pitch, bitmap, blank, alpha);
        blit_strikes(scratch, surface, sx, sy, sw, sh, dx, dy, x, second_strike, bold_offset, where.blit);
        return 0;
    }
    if (whole && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        // The common case, an upright glyph that the clip rectangle leaves
        // whole: the blitted rectangle is exactly the bitmap, so the colour
        // and the coverage go in with one store per pixel, giving the very
        // bytes the two passes below would.
        const unsigned shift = scratch->format->Ashift;
        for (int j = 0; j < rows; ++j) {
            const Uint8 *coverage = bitmap.buffer + static_cast<std::ptrdiff_t>(j) * bitmap.pitch;
            Uint32 *pixel = reinterpret_cast<Uint32 *>(pixels + static_cast<std::ptrdiff_t>(j) * pitch);
            if (alpha == 255) {
                for (int i = 0; i < width; ++i) pixel[i] = blank | static_cast<Uint32>(coverage[i]) << shift;
            } else {
                for (int i = 0; i < width; ++i)
                    pixel[i] = blank | static_cast<Uint32>(scaled_coverage(coverage[i], alpha)) << shift;
            }
        }
        blit_strikes(scratch, surface, sx, sy, sw, sh, dx, dy, x, second_strike, bold_offset, where.blit);
        return 0;
    }
    for (int row = sy; row < sy + sh; ++row) {
        Uint32 *pixel = reinterpret_cast<Uint32 *>(pixels + static_cast<std::ptrdiff_t>(row) * pitch) + sx;
        for (Uint32 *const end = pixel + sw; pixel < end; ++pixel) *pixel = blank;
    }

    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        if (where.own_layout) {
            SDL_SetError("Unknown pixel type in font");
        } else {
            message("Unknown pixel type in font !");
        }
        return -1;
    }

    // Coverage goes into the alpha bytes of the whole bitmap, row j shifted
    // right by the slant of the R - j rows from it to below the bottom edge.
    // Only full opacity reaches alpha 255: (c * alpha) >> 8 stays below c.
    // A bitmap without pixels has none to write, and the scratch surface
    // made for it may have no pixel memory to point into.
    const bool any = width > 0 && rows > 0;
    Uint8 *const alpha_base = any ? pixels + alpha_byte(*scratch->format) : pixels;
    for (int j = 0; any && j < rows; ++j) {
        const Uint8 *coverage = bitmap.buffer + static_cast<std::ptrdiff_t>(j) * bitmap.pitch;
        const int shift = italic ? italic_shift(rows - j) : 0;
        Uint8 *out = alpha_base + static_cast<std::ptrdiff_t>(j) * pitch + static_cast<std::ptrdiff_t>(shift) * 4;
        if (alpha == 255) {
            for (std::ptrdiff_t i = 0; i < width; ++i) out[i * 4] = coverage[i];
        } else {
            for (std::ptrdiff_t i = 0; i < width; ++i) out[i * 4] = scaled_coverage(coverage[i], alpha);
        }
    }

    blit_strikes(scratch, surface, sx, sy, sw, sh, dx, dy, x, second_strike, bold_offset, where.blit);
    return 0;
}

}  // namespace

// Where SDL's blit would leave the label's alpha as it was, this combines
// alpha too.  Clipped like SDL_UpperBlit.
void blend_over(SDL_Surface *scratch, SDL_Rect *source, SDL_Surface *label, SDL_Rect *target) {
    int sx = source->x, sy = source->y, w = source->w, h = source->h;
    int dx = target->x, dy = target->y;
    const SDL_Rect &clip = label->clip_rect;
    if (dx < clip.x) {
        sx += clip.x - dx;
        w -= clip.x - dx;
        dx = clip.x;
    }
    if (dy < clip.y) {
        sy += clip.y - dy;
        h -= clip.y - dy;
        dy = clip.y;
    }
    if (dx + w > clip.x + clip.w) w = clip.x + clip.w - dx;
    if (dy + h > clip.y + clip.h) h = clip.y + clip.h - dy;
    if (w <= 0 || h <= 0) return;
    for (int row = 0; row < h; ++row) {
        const auto *in = reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(scratch->pixels) +
                                                          static_cast<std::ptrdiff_t>(sy + row) * scratch->pitch) +
                         sx;
        auto *out = reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(label->pixels) +
                                               static_cast<std::ptrdiff_t>(dy + row) * label->pitch) +
                    dx;
        for (int i = 0; i < w; ++i) {
            const Uint32 s = in[i];
            const Uint32 sa = s >> 24;
            const Uint32 d = out[i];
            // Nothing under it yet, as for most pixels of running text: the
            // label's pixels are 0 until a glyph's coverage reaches them.  A
            // select rather than a branch on the coverage, which changes
            // from pixel to pixel.
            if (d == 0) {
                out[i] = sa != 0 ? s : 0;
                continue;
            }
            if (sa == 0) continue;
            const Uint32 da = d >> 24;
            if (sa == 255 || da == 0) {
                out[i] = s;
                continue;
            }
            // Alpha and premultiplied colour, both scaled by 255.
            const Uint32 under = da * (255 - sa);
            const Uint32 total = sa * 255 + under;
            Uint32 pixel = ((total + 127) / 255) << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const Uint32 sc = (s >> shift) & 0xFF;
                const Uint32 dc = (d >> shift) & 0xFF;
                pixel |= ((sc * sa * 255 + dc * under + total / 2) / total) << shift;
            }
            out[i] = pixel;
        }
    }
}

bool refuse_scratch_destination(const SDL_Surface *surface) {
    if (!surface || surface != VellixCharSurface) return false;
    SDL_SetError("VellixCharSurface is the scratch surface glyphs are composited through; it can't be drawn onto");
    return true;
}

// Positions that don't fit the 16 bits of an SDL_Rect would wrap around and
// could land on the visible surface, so a strike whose position is outside
// that range isn't drawn: none at all for a row out of range; for a column
// out of range only the bold second strike, at its own column, when that
// one fits.  A bold description without a face has no bold_offset to read
// and gets a single strike.
int composite_bitmap(SDL_Surface *surface, const FT_Bitmap &bitmap, int x, int y, const GlyphPaint &paint,
                     const Scratch &scratch) {
    const bool bold = paint.bold;
    const int bold_offset = bold ? paint.bold_offset : 0;
    if (!fits_position(y)) return 0;
    if (fits_position(x)) return composite_at(surface, bitmap, x, y, paint, bold, bold_offset, scratch);
    const long long second = static_cast<long long>(x) + bold_offset;
    if (!bold || !fits_position(second)) return 0;
    return composite_at(surface, bitmap, static_cast<int>(second), y, paint, false, 0, scratch);
}

int composite_bitmap(SDL_Surface *surface, const FT_Bitmap &bitmap, int x, int y, const FontDesc &desc) {
    const bool bold = (desc.style & STYLE_BOLD) != 0 && desc.face != nullptr;
    const GlyphPaint paint{desc.r, desc.g, desc.b, desc.alpha, (desc.style & STYLE_ITALIC) != 0, bold,
                           bold ? desc.face->bold_offset : 0};
    return composite_bitmap(surface, bitmap, x, y, paint, Scratch{&VellixCharSurface, false, nullptr});
}

}  // namespace vellix::detail

extern "C" VELLIX_API int VellixBlitFTBitmap(SDL_Surface *surface, const FT_Bitmap *bitmap, int x, int y,
                                             const FontDesc *desc) {
    if (vellix::detail::refuse_scratch_destination(surface)) return -1;
    // Nothing to draw at opacity 0: the scratch surface isn't even made.
    if (desc->alpha == 0) return 0;
    return vellix::detail::composite_bitmap(surface, *bitmap, x, y, *desc);
}
