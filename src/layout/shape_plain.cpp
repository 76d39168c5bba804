// The per-character shaper: one glyph per printable character, with the
// glyph, the kern-table kerning and the advance the text walk found, which
// are exactly the plain drawing calls' positions.  Lines run left to right
// in logical order; a forced right-to-left direction only decides where
// the start and end alignments go.  With a fallback chain, a character the
// face lacks takes the fallback face's glyph and advance instead of the
// missing-glyph box (the walk kerns neither it nor the character after it,
// as FreeType has no pair with the box's glyph index 0).
#include "layout/fallbacks.h"

#include "fonts/face_cache.h"

namespace vellix::detail {
namespace {

bool fall_back(VellixText &text) {
    Fallbacks fallbacks(text);
    if (!fallbacks.any()) return true;
    const std::size_t own_runs = text.runs.size();
    if (!fallbacks.assign(0, static_cast<Uint32>(text.chars.size()))) return false;
    for (Char &c : text.chars) {
        if (c.run < own_runs) continue;  // kept its face
        const Run &run = text.runs[c.run];
        c.walk_glyph = glyph(run.face, char_index(run.face, c.code_point));
        c.walk_kerning = 0;
        c.walk_advance = c.walk_glyph ? c.walk_glyph->advance + (run.paint.bold ? run.paint.bold_offset : 0) : 0;
    }
    return true;
}

}  // namespace

bool shape_per_character(VellixText &text) {
    if (!text.glyphs.reserve(text.chars.size()) || !fall_back(text)) {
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
        Glyph &g = *text.glyphs.append();  // reserved above
        g.cluster = static_cast<Uint32>(i);
        g.run = c.run;
        g.entry = c.walk_glyph;
        // A space has nothing to composite; opacity 0 draws no glyph.
        g.composite = g.entry && c.code_point != 0x0020 && run.paint.alpha != 0;
        g.kerning = to_26_6(c.walk_kerning);
        g.advance = to_26_6(c.walk_advance);
        c.glyph_count = 1;
    }
    return true;
}

}  // namespace vellix::detail
