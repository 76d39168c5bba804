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
    for (const Char &c : text.chars) {
        if (c.run < own_runs || c.glyph_count == 0) continue;  // kept its face
        const Run &run = text.runs[c.run];
        Glyph &g = text.glyphs[c.first_glyph];
        g.run = c.run;
        g.entry = glyph(run.face, char_index(run.face, c.code_point));
        g.composite = g.entry && c.code_point != 0x0020 && run.paint.alpha != 0;
        g.kerning = 0;
        g.advance = g.entry ? to_26_6(g.entry->advance + (run.paint.bold ? run.paint.bold_offset : 0)) : 0;
    }
    return true;
}

}  // namespace

// The itemizer gave every printable character its glyph already.
bool shape_per_character(VellixText &text) {
    if (!fall_back(text)) {
        SDL_OutOfMemory();
        return false;
    }
    if (text.options.flags & VELLIX_TEXT_RTL)
        for (Char &c : text.chars) c.paragraph_rtl = true;
    return true;
}

}  // namespace vellix::detail
