// Where a face's strikethrough bar lies.
#include "layout/prepared_text.h"

#include FT_TRUETYPE_TABLES_H

namespace vellix::detail {
namespace {

// 26.6 to whole pixels, to nearest.
Sint32 nearest(FT_Pos v) { return static_cast<Sint32>((v + 32) >> 6); }

// The face's x-height in 26.6 pixels: the OS/2 table's (version 2 on), or
// the top of its 'x'; 0 when it has neither.
FT_Pos x_height(FT_Face face, const TT_OS2 *os2) {
    if (os2 && os2->version != 0xFFFF && os2->version >= 2 && os2->sxHeight > 0)
        return FT_MulFix(os2->sxHeight, face->size->metrics.y_scale);
    if (FT_Load_Char(face, 'x', FT_LOAD_DEFAULT) == 0) return face->glyph->metrics.horiBearingY;
    return 0;
}

}  // namespace

void set_strike_bar(Run &run, FaceCacheEntry *face) {
    run.strike_top = 0;
    run.strike_height = face->underline_height;
    const FT_Face ft = face->face;
    if (!ft || !ft->size) return;
    const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
        const FT_Fixed scale = ft->size->metrics.y_scale;
        const Sint32 height = nearest(FT_MulFix(os2->yStrikeoutSize, scale));
        run.strike_height = height > 0 ? height : 1;
        run.strike_top = nearest(FT_MulFix(os2->yStrikeoutPosition, scale));
        return;
    }
    run.strike_top = nearest(x_height(ft, os2) / 2 + static_cast<FT_Pos>(run.strike_height) * 32);
}

}  // namespace vellix::detail
