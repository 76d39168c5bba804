// Drawing text onto surfaces: the shared walk, with each glyph composited
// through the scratch surface and underlined with an opaque bar.
#include "text/text_walk.h"
#include "text/composite.h"

namespace vellix::detail {

namespace {

// Whether a size travels in the unsigned 16 bits of an SDL_Rect.
constexpr bool fits_extent(long long v) { return v >= 0 && v <= 65535; }

class Drawing {
public:
    Drawing(SDL_Surface *surface, int baseline) : surface_(surface), baseline_(baseline) {}

    void face(const FaceCacheEntry &) {}

    void glyph(const FontDesc &desc, const WalkStep &step) {
        // A space has no pixels to composite; alpha 0 draws no glyph at all.
        if (step.glyph && step.code_point != 0x0020 && desc.alpha != 0) {
            const long long x = static_cast<long long>(step.kerned_pen) + step.glyph->left;
            const long long y = static_cast<long long>(baseline_) - step.glyph->top;
            // A glyph that can't be placed in an SDL_Rect is skipped rather
            // than wrapped around onto the visible surface.  A failure to
            // composite has printed its message; the walk goes on.
            if (fits_position(x) && fits_position(y)) {
                composite_bitmap(surface_, step.glyph->bitmap, static_cast<int>(x), static_cast<int>(y), desc);
            }
        }
        if (desc.style & STYLE_UNDERLINE) underline(desc, step);
    }

private:
    // The bar runs from the pen before kerning to the new pen, from the
    // baseline down, opaque whatever the opacity; drawn after the glyph, it
    // covers it where they meet.  A span that isn't positive draws no bar.
    void underline(const FontDesc &desc, const WalkStep &step) {
        const long long span = static_cast<long long>(step.new_pen) - step.pen;
        const Sint32 thickness = step.face->underline_height;
        if (span <= 0 || !fits_extent(span) || !fits_extent(thickness)) return;
        if (!fits_position(step.pen) || !fits_position(baseline_)) return;
        SDL_Rect bar;
        bar.x = static_cast<Sint16>(step.pen);
        bar.y = static_cast<Sint16>(baseline_);
        bar.w = static_cast<Uint16>(span);
        bar.h = static_cast<Uint16>(thickness);
        SDL_FillRect(surface_, &bar, SDL_MapRGB(surface_->format, desc.r, desc.g, desc.b));
    }

    SDL_Surface *surface_;
    int baseline_;
};

}  // namespace
}  // namespace vellix::detail

extern "C" VELLIX_API int SDL_RenderTextUNICODE(SDL_Surface *surface, int x, int y, const Uint16 *text,
                                                const FontDesc *src, FontDesc *dst) {
    using namespace vellix::detail;
    if (!text || !src) return -1;
    if (refuse_scratch_destination(surface)) return -1;
    TextWalk walk(*src, WalkMessages::drawing);
    Drawing drawing(surface, y);
    Sint32 pen = x;
    if (walk.run(text, pen, drawing) != 0) {
        walk.abandon(dst, src);
        return -1;
    }
    walk.finish(dst);
    return 0;
}

extern "C" VELLIX_API int SDL_RenderTextWIDE(SDL_Surface *surface, int x, int y, const Uint16 *text,
                                             const FontDesc *src, FontDesc *dst) {
    return vellix::detail::through_unicode_copy(text, src, vellix::detail::wide_to_unicode, [&](const Uint16 *units) {
        return SDL_RenderTextUNICODE(surface, x, y, units, src, dst);
    });
}

extern "C" VELLIX_API int SDL_RenderTextASCII(SDL_Surface *surface, int x, int y, const char *text,
                                              const FontDesc *src, FontDesc *dst) {
    return vellix::detail::through_unicode_copy(text, src, vellix::detail::ascii_to_unicode, [&](const Uint16 *units) {
        return SDL_RenderTextUNICODE(surface, x, y, units, src, dst);
    });
}
