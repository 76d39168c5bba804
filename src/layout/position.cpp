// Positioning: each line's characters get their pens (display order is
// logical order until reordering arrives), each line its height, baseline
// and alignment, and the draw list is written.
#include "layout/line_pen.h"

#include "fonts/face_cache.h"

namespace vellix::detail {

Sint32 tab_width_of(const VellixText &text, const Run &run) {
    if (text.options.tab_width > 0) return text.options.tab_width;
    if (!run.face) return 0;
    const GlyphCacheEntry *space = glyph(run.face, char_index(run.face, 0x0020));
    return space ? 8 * space->advance : 0;
}

namespace {

// Height and baseline: the largest line skip and the largest typographic
// ascender of the runs the line uses.
void fold_run(Line &line, const Run &run) {
    if (run.line_skip > line.height) line.height = run.line_skip;
    if (run.ascender > line.baseline) line.baseline = run.ascender;
}

void measure_line(VellixText &text, Line &line) {
    line.height = line.baseline = 0;
    const Uint32 end = line.ellipsis ? line.shown_end : line.end_char;
    bool any = false;
    for (Uint32 k = line.first_char; k < end; ++k) {
        fold_run(line, text.runs[text.chars[k].run]);
        any = true;
    }
    if (line.ellipsis) {
        fold_run(line, text.runs[line.ellipsis_glyph.run]);
        any = true;
    }
    if (!any) fold_run(line, text.runs[line.first_char < text.chars.size() ? text.chars[line.first_char].run : text.end_run]);
}

// Pens of the line's characters; those past the shown ones keep counting,
// so that carets among hanging spaces move on, but the line's width and end
// stop at the last shown character (and the ellipsis).
void place_line(VellixText &text, Line &line, Uint32 index) {
    LinePen pen(text);
    for (Uint32 k = line.first_char; k < line.end_char; ++k) {
        Char &c = text.chars[k];
        c.line = index;
        if (k == line.shown_end) {
            line.end_x = pen.pen();
        }
        c.x = line.ellipsis && k >= line.shown_end ? line.end_x : pen.step(c, true);
    }
    if (line.shown_end >= line.end_char || line.end_char == line.first_char) line.end_x = pen.pen();
    if (line.ellipsis) {
        line.ellipsis_glyph.x = line.end_x;
        line.end_x = clamp_pen(static_cast<long long>(line.end_x) + line.ellipsis_glyph.advance);
    }
    line.width = line.end_x > 0 ? line.end_x : 0;
}

bool add_glyph(VellixText &text, const Line &line, const Glyph &g) {
    if (!g.composite) return true;
    DrawOp op;
    op.bitmap = &g.entry->bitmap;
    op.x = clamp_pen(static_cast<long long>(line.x) + g.x + g.entry->left);
    op.y = clamp_pen(static_cast<long long>(line.y) + line.baseline - g.entry->top);
    op.w = op.h = 0;
    op.run = g.run;
    return text.draw.push(op);
}

// The bar from the pen before the character to the pen after it, from the
// baseline down, as the plain calls draw it.
bool add_bar(VellixText &text, const Line &line, Uint32 run_index, Sint32 from, Sint32 to) {
    const Run &run = text.runs[run_index];
    if (!run.underline || to <= from) return true;
    DrawOp op;
    op.bitmap = nullptr;
    op.x = clamp_pen(static_cast<long long>(line.x) + from);
    op.y = clamp_pen(static_cast<long long>(line.y) + line.baseline);
    op.w = to - from;
    op.h = run.underline_height;
    op.run = run_index;
    return text.draw.push(op);
}

bool draw_line(VellixText &text, const Line &line) {
    for (Uint32 k = line.first_char; k < line.shown_end; ++k) {
        const Char &c = text.chars[k];
        if (c.kind != CharKind::printable) continue;
        Sint32 after = c.x;
        for (Uint32 g = c.first_glyph; g < c.first_glyph + c.glyph_count; ++g) {
            const Glyph &glyph = text.glyphs[g];
            if (!add_glyph(text, line, glyph)) return false;
            after = clamp_pen(static_cast<long long>(glyph.x) + glyph.advance);
        }
        if (!add_bar(text, line, c.run, c.x, after)) return false;
    }
    if (line.ellipsis) {
        const Glyph &g = line.ellipsis_glyph;
        if (!add_glyph(text, line, g)) return false;
        if (!add_bar(text, line, g.run, g.x, line.end_x)) return false;
    }
    return true;
}

}  // namespace

bool position_lines(VellixText &text) {
    Sint32 widest = 0;
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        Line &line = text.lines[i];
        place_line(text, line, static_cast<Uint32>(i));
        measure_line(text, line);
        if (line.width > widest) widest = line.width;
    }
    text.width = text.options.wrap_width > 0 ? text.options.wrap_width : widest;

    long long y = 0;
    Sint32 start = 0;
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        Line &line = text.lines[i];
        const Sint32 room = text.width - line.width;
        Sint32 x = 0;
        switch (text.options.align) {
        case VELLIX_ALIGN_CENTER: x = room / 2; break;
        case VELLIX_ALIGN_RIGHT:
        case VELLIX_ALIGN_END: x = room; break;
        default: break;
        }
        line.x = x > 0 ? x : 0;
        line.y = clamp_pen(y);
        y += line.height;
        // Ranges follow one another: a line holds the source from where the
        // line before it ended to the end of its own last character (its
        // line end included); the last holds the rest of the text.
        line.start = start;
        Sint32 end = start;
        if (i + 1 == text.lines.size()) {
            end = text.source_length;
        } else if (line.end_char > line.first_char) {
            const Char &last = text.chars[line.end_char - 1];
            end = last.offset + last.length;
        }
        line.length = end - start;
        start = end;
    }
    text.height = clamp_pen(y);

    for (const Line &line : text.lines) {
        if (!draw_line(text, line)) {
            SDL_OutOfMemory();
            return false;
        }
    }
    return true;
}

}  // namespace vellix::detail
