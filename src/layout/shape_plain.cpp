// The per-character shaper: one glyph per printable character, with the
// glyph, the kern-table kerning and the advance the text walk found, which
// are exactly the plain drawing calls' positions.  Lines run left to right
// in logical order; a forced right-to-left direction only decides where
// the start and end alignments go.
#include "layout/prepared_text.h"

namespace vellix::detail {

bool shape_per_character(VellixText &text) {
    if (!text.glyphs.reserve(text.chars.size())) {
        SDL_OutOfMemory();
        return false;
    }
    for (std::size_t i = 0; i < text.chars.size(); ++i) {
        Char &c = text.chars[i];
        c.first_glyph = static_cast<Uint32>(text.glyphs.size());
        c.glyph_count = 0;
        c.paragraph_rtl = (text.options.flags & VELLIX_TEXT_RTL) != 0;
        if (c.kind != CharKind::printable) continue;
        const Run &run = text.runs[c.run];
        Glyph g;
        std::memset(&g, 0, sizeof g);
        g.cluster = static_cast<Uint32>(i);
        g.run = c.run;
        g.entry = c.walk_glyph;
        // A space has nothing to composite; opacity 0 draws no glyph.
        g.composite = g.entry && c.code_point != 0x0020 && run.paint.alpha != 0;
        g.kerning = c.walk_kerning * 64;
        g.advance = c.walk_advance * 64;
        text.glyphs.push(g);
        c.glyph_count = 1;
    }
    return true;
}

}  // namespace vellix::detail
