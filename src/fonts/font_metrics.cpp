// A face's metrics and character coverage, asked of the face cache entry
// without measuring any text.
//
// Two kinds of vertical metrics sit side by side in the record.  The
// typographic ones (ascender, descender) are FreeType's size metrics, which
// FreeType rounds outward to whole pixels; they are what a line of text is
// laid out with.  The bounding-box ones (bbox_ascent, bbox_descent,
// bbox_height) and line_skip are the face cache entry's own, the values the
// measuring calls report.  The underline thickness is the bar the library
// draws (from the baseline down); its position is FreeType's, the centre of
// the bar the font asks for, rounded down, for hosts that draw their own bar
// there.
#include "fonts/face_cache.h"

namespace vellix::detail {
namespace {

inline Sint32 floor_pixels(FT_Pos v) { return static_cast<Sint32>(v >> 6); }

void fill_metrics(const FaceCacheEntry &entry, VellixFontMetrics &metrics) {
    const FT_Face face = entry.face;
    const FT_Size_Metrics &size = face->size->metrics;
    metrics.ascender = floor_pixels(size.ascender);
    metrics.descender = floor_pixels(size.descender);
    metrics.line_skip = entry.line_skip;
    metrics.bbox_ascent = entry.ascent;
    metrics.bbox_descent = entry.descent;
    metrics.bbox_height = entry.height;
    metrics.underline_position = floor_pixels(FT_MulFix(face->underline_position, size.y_scale));
    metrics.underline_thickness = entry.underline_height;
    metrics.max_advance = floor_pixels(size.max_advance);
    metrics.has_kerning = entry.kerning != 0 ? 1 : 0;
    metrics.fixed_width = FT_IS_FIXED_WIDTH(face) ? 1 : 0;
    metrics.family_name = face->family_name;
    metrics.style_name = face->style_name;
}

}  // namespace
}  // namespace vellix::detail

extern "C" VELLIX_API int VellixGetFontMetrics(FontDesc *desc, VellixFontMetrics *metrics) {
    if (!desc) {
        SDL_SetError("VellixGetFontMetrics: no font description (null)");
        return -1;
    }
    if (VellixGetFontFace(desc) != 0) return -1;
    if (metrics) {
        VellixFontMetrics filled;
        vellix::detail::fill_metrics(*desc->face, filled);
        *metrics = filled;
    }
    return 0;
}

extern "C" VELLIX_API int VellixFontHasGlyph(FontDesc *desc, Uint32 code_point) {
    if (!desc) {
        SDL_SetError("VellixFontHasGlyph: no font description (null)");
        return -1;
    }
    if (VellixGetFontFace(desc) != 0) return -1;
    return vellix::detail::char_index(desc->face, code_point) != 0 ? 1 : 0;
}
