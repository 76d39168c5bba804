// Measuring text: the shared walk, folding the line metrics of every face it
// looks up and the sizes of every glyph it meets.
#include "text/text_walk.h"

namespace vellix::detail {
namespace {

// Each metric is folded on its own, so they may come from different faces.
struct Measuring {
    Sint32 max_rows = 0;
    Sint32 max_top = 0;
    Sint32 line_skip = 0;
    Sint32 height = 0;
    Sint32 ascent = 0;
    Sint32 descent = 0;

    void face(const FaceCacheEntry &entry) {
        if (entry.line_skip > line_skip) line_skip = entry.line_skip;
        if (entry.height > height) height = entry.height;
        if (entry.ascent > ascent) ascent = entry.ascent;
        if (entry.descent < descent) descent = entry.descent;
    }

    void glyph(const FontDesc &, const WalkStep &step) {
        if (!step.glyph) return;
        if (step.glyph->top > max_top) max_top = step.glyph->top;
        const Sint32 rows = static_cast<Sint32>(step.glyph->bitmap.rows);
        if (rows > max_rows) max_rows = rows;
    }
};

}  // namespace
}  // namespace vellix::detail

extern "C" VELLIX_API int SDL_GetTextSizeUNICODE(const Uint16 *text, const FontDesc *src, FontDesc *dst,
                                                 Sint32 *width, Sint32 *max_rows, Sint32 *max_top,
                                                 Sint32 *line_skip, Sint32 *height, Sint32 *ascent,
                                                 Sint32 *descent) {
    using namespace vellix::detail;
    if (!text || !src) return -1;
    TextWalk walk(*src, WalkMessages::measuring);
    Measuring metrics;
    // The source's face counts whatever its key: it may be left over from an
    // earlier change of size or font.
    if (src->face) metrics.face(*src->face);
    Sint32 pen = 0;
    if (walk.run(text, pen, metrics) != 0) {
        walk.abandon(dst, src);
        return -1;
    }
    walk.finish(dst);

    // In this order, so that width wins when it shares a variable with
    // max_rows.
    if (max_rows) *max_rows = metrics.max_rows;
    if (width) *width = pen;
    if (max_top) *max_top = metrics.max_top;
    if (line_skip) *line_skip = metrics.line_skip;
    if (height) *height = metrics.height;
    if (ascent) *ascent = metrics.ascent;
    if (descent) *descent = metrics.descent;
    return 0;
}

extern "C" VELLIX_API int SDL_GetTextSizeWIDE(const Uint16 *text, const FontDesc *src, FontDesc *dst,
                                              Sint32 *width, Sint32 *max_rows, Sint32 *max_top,
                                              Sint32 *line_skip, Sint32 *height, Sint32 *ascent,
                                              Sint32 *descent) {
    return vellix::detail::through_unicode_copy(text, src, vellix::detail::wide_to_unicode, [&](const Uint16 *units) {
        return SDL_GetTextSizeUNICODE(units, src, dst, width, max_rows, max_top, line_skip, height, ascent,
                                      descent);
    });
}

extern "C" VELLIX_API int SDL_GetTextSizeASCII(const char *text, const FontDesc *src, FontDesc *dst,
                                               Sint32 *width, Sint32 *max_rows, Sint32 *max_top,
                                               Sint32 *line_skip, Sint32 *height, Sint32 *ascent,
                                               Sint32 *descent) {
    return vellix::detail::through_unicode_copy(text, src, vellix::detail::ascii_to_unicode, [&](const Uint16 *units) {
        return SDL_GetTextSizeUNICODE(units, src, dst, width, max_rows, max_top, line_skip, height, ascent,
                                      descent);
    });
}
