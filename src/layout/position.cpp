// Positioning: each line's characters get their pens in the display order
// reordering gave, each line its height, baseline and alignment, and the
// draw list is written.
#include "layout/draw_list.h"
#include "layout/glyph_memo.h"
#include "layout/line_pen.h"
#include "layout/segmentation.h"

#include <unicode/uchar.h>

namespace vellix::detail {

Sint32 tab_width_of(const VellixText &text, const Run &run) {
    if (text.options.tab_width > 0) return text.options.tab_width;
    if (!run.face) return 0;
    const GlyphCacheEntry *space = take_char_glyph(run.face, 0x0020);
    return space ? 8 * space->advance : 0;
}

const VellixTabStop *next_set_stop(const VellixText &text, Sint32 pen) {
    // A handful of stops: the first past the pen.
    const VellixTabStop *const end = text.tab_stops + text.tab_stop_count;
    for (const VellixTabStop *stop = text.tab_stops; stop < end; ++stop)
        if (stop->position > pen) return stop;
    return nullptr;
}

// The segment is measured as the line's pen would step over it after the
// tab, from a fresh pen (the first glyph after a tab keeps no kerning), in
// logical order: its characters' widths don't depend on their order, and
// breaking, which has no display order yet, must find the very pens that
// positioning does.
long long segment_lead(VellixText &text, Uint32 tab, Sint32 align) {
    const Uint32 n = static_cast<Uint32>(text.chars.size());
    LinePen pen(text);
    long long before_point = -1, point = 0;
    Uint32 point_at = 0;
    for (Uint32 k = tab + 1; k < n; ++k) {
        const Char &c = text.chars[k];
        if (c.kind == CharKind::tab || c.kind == CharKind::line_end) break;
        const long long from = pen.fine();
        pen.step(c, false);
        if (align == VELLIX_TAB_DECIMAL && before_point < 0 && c.code_point == 0x2E) {
            before_point = from;
            point = pen.fine() - from;
            point_at = k;
        }
    }
    const long long width = pen.fine();
    if (align == VELLIX_TAB_CENTER) return width / 2;
    if (align != VELLIX_TAB_DECIMAL || before_point < 0) return width;
    // A point running against the paragraph (a number in a right-to-left
    // paragraph) has the segment's later part on the stop's near side.
    const Char &at = text.chars[point_at];
    const bool against = text.shaped && ((at.level & 1) != 0) != at.paragraph_rtl;
    return against ? width - before_point - point / 2 : before_point + point / 2;
}

namespace {

// Whether a character neither extends the grapheme cluster before it nor
// joins the one after it, in any of UAX #29's rules: below U+0300, every
// character but CR (which joins a following LF; a CR LF pair next to each
// other is already one character), and those ICU's data gives the
// Grapheme_Cluster_Break value Other.  Between two such characters there
// is always a boundary (rule GB999 is the only one that applies), so only
// the places next to another character need ICU's iterator.
bool joins_nothing(Uint32 c) {
    if (c < 0x300) return c != 0x0D;
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_OTHER;
}

}  // namespace

// The grapheme marks come from ICU's character boundaries where the
// characters alone don't tell.  ICU is asked for the boundary following the
// character before such a place, which also tells every place up to that
// boundary (ICU's iterator answers best going forwards).  Should ICU fail,
// every character starts a cluster, as before segmenting.
void mark_graphemes(VellixText &text) {
    Char *const chars = text.chars.begin();
    const Uint32 n = static_cast<Uint32>(text.chars.size());
    if (n == 0) return;
    Segmenter graphemes(chars, n, SegmentKind::grapheme, text.options.language);
    chars[0].grapheme_start = true;
    bool plain_before = joins_nothing(chars[0].code_point);
    Uint32 next = 0;  // a boundary ICU gave: none between the place asked at and it
    for (Uint32 k = 1; k < n; ++k) {
        const bool plain = joins_nothing(chars[k].code_point);
        if (plain_before && plain) {
            chars[k].grapheme_start = true;
        } else {
            if (k > next) next = graphemes.following(k - 1);
            chars[k].grapheme_start = k == next;
        }
        plain_before = plain;
    }
}

namespace {

// A hidden character's glyphs are left unplaced, at 0, as shaping left
// them: laying a text out again places its glyphs over the positions of
// the layout before, and so doesn't clear them first.
void leave_unplaced(VellixText &text, const Char &c) {
    for (Uint32 g = c.first_glyph; g < c.first_glyph + c.glyph_count; ++g) {
        Glyph &glyph = text.glyphs[g];
        glyph.x = glyph.pen = glyph.pen_end = 0;
    }
}

// Height and baseline: the largest line skip and the largest typographic
// ascender of the runs the line uses.
void fold_run(Line &line, const Run &run) {
    if (run.line_skip > line.height) line.height = run.line_skip;
    if (run.ascender > line.baseline) line.baseline = run.ascender;
}

}  // namespace

Uint8 measure_line(VellixText &text, Line &line) {
    line.height = line.baseline = 0;
    const Uint32 end = line.ellipsis ? line.shown_end : line.end_char;
    Uint8 levels = 0;
    bool any = false;
    if (line.first_char < end) {
        // Runs mostly go on for many characters.
        const Char *c = text.chars.begin() + line.first_char;
        const Char *const shown = text.chars.begin() + line.shown_end;
        const Char *const stop = text.chars.begin() + end;
        Uint32 folded = c->run;
        fold_run(line, text.runs[folded]);
        for (; c < shown; ++c) {
            levels |= c->level;
            if (c->run == folded) continue;
            folded = c->run;
            fold_run(line, text.runs[folded]);
        }
        for (; c < stop; ++c) {
            if (c->run == folded) continue;
            folded = c->run;
            fold_run(line, text.runs[folded]);
        }
        any = true;
    }
    if (line.ellipsis) {
        fold_run(line, text.runs[line.ellipsis_glyph.run]);
        any = true;
    }
    if (!any) fold_run(line, text.runs[line.first_char < text.chars.size() ? text.chars[line.first_char].run : text.end_run]);
    return levels;
}

namespace {

// Pens of the line's characters in logical order (the per-character
// layout); those past the shown ones keep counting, so that carets among
// hanging spaces move on, but the line's width and end stop at the last
// shown character (and the ellipsis).  A truncated line's cut characters
// and its end caret sit before the ellipsis, as a shaped line's do.
void place_logical(VellixText &text, Line &line, Uint32 index) {
    LinePen pen(text);
    Char *c = text.chars.begin() + line.first_char;
    Char *const shown = text.chars.begin() + line.shown_end;
    Char *const end = text.chars.begin() + line.end_char;
    for (; c < shown; ++c) {
        c->line = index;
        c->x = pen.place_char(*c);
    }
    if (c < end) {
        line.end_x = pen.pen();
        for (; c < end; ++c) {
            c->line = index;
            if (line.ellipsis) {
                c->x = line.end_x;
                leave_unplaced(text, *c);
            } else {
                c->x = pen.place_char(*c);
            }
        }
    }
    const Sint32 after = pen.pen();
    if (line.shown_end >= line.end_char || line.end_char == line.first_char) line.end_x = pen.pen();
    if (line.ellipsis) {
        pen.jump(line.end_x);
        pen.step(line.ellipsis_glyph, true);
        line.end_x = pen.pen();
    }
    line.width = line.end_x > 0 ? line.end_x : 0;
    line.end_caret = line.ellipsis ? line.ellipsis_glyph.pen : line.end_x;
    line.after_caret = line.ellipsis ? line.end_caret : after;
}

// The carets of the characters of a cluster that starts at character k and
// spans [from, to) in 26.6: its first character's before its leading edge
// (the left one left to right, the right one right to left), and the
// grapheme clusters that start inside it spread evenly across it in its
// direction, as within a ligature; a character inside a grapheme cluster
// takes the caret of the cluster's start.  Returns the cluster's last
// character.
Uint32 place_cluster_carets(VellixText &text, Uint32 k, Uint32 shown_end, long long from, long long to) {
    Char *const chars = text.chars.begin();
    Uint32 count = 1;
    Uint32 parts = 1;
    for (; k + count < shown_end && chars[k + count].continues; ++count)
        if (chars[k + count].grapheme_start) ++parts;
    const bool rtl = (chars[k].level & 1) != 0;
    if (count == 1) {
        chars[k].x = round_26_6(rtl ? to : from);
        return k;
    }
    const long long width = to - from;
    Uint32 part = 0;
    for (Uint32 i = 0; i < count; ++i) {
        if (i > 0 && chars[k + i].grapheme_start) ++part;
        const long long share = width * part / parts;
        chars[k + i].x = round_26_6(rtl ? to - share : from + share);
    }
    return k + count - 1;
}

// A shaped line of a left-to-right paragraph whose shown characters are
// all at level 0: display order is logical order, so one pass gives what
// place_visual gives such a line (each slot's extent is the pen before and
// after its character, its glyphs are placed from its start, its carets
// are its cluster's leading edges, and the caret after the last shown
// character is its trailing edge), without the level, order and extent
// arrays.
void place_left_to_right(VellixText &text, Line &line, Uint32 index) {
    const Uint32 first = line.first_char;
    const Uint32 shown = line.shown_end;
    Char *const chars = text.chars.begin();
    Glyph *const glyphs = text.glyphs.begin();
    LinePen pen(text);  // steps over tabs
    long long at = 0;   // the pen, in 26.6
    // The clusters' glyphs follow one another in the glyph array (unless
    // HarfBuzz's clusters went back in a span): the line's glyph range.
    bool contiguous = true;
    bool any_glyph = false;
    Uint32 glyphs_end = 0;
    // The cluster placed last: the character that starts it and its
    // leading edge.  Its characters that continue it come after it and
    // have no glyphs, so it ends where the pen is when the first of them
    // comes.
    bool open = false;
    Uint32 cluster = first;
    long long cluster_from = 0;
    for (Uint32 k = first; k < shown; ++k) {
        Char &c = chars[k];
        c.line = index;
        if (c.continues) {
            // Never at a line's start; skipped there as place_visual skips
            // it.  Most clusters are one character.
            if (!open) continue;
            const Uint32 last = place_cluster_carets(text, cluster, shown, cluster_from, at);
            for (Uint32 j = k + 1; j <= last; ++j) chars[j].line = index;
            k = last;
            continue;
        }
        open = true;
        cluster = k;
        cluster_from = at;
        if (c.kind == CharKind::tab) {
            pen.placed_to(at);
            pen.step(c, false);
            at = pen.fine();
        } else if (c.glyph_count > 0) {
            const Uint32 glyphs_from = c.first_glyph;
            if (!any_glyph) {
                line.first_glyph = glyphs_from;
                any_glyph = true;
            } else {
                contiguous = contiguous && glyphs_from == glyphs_end;
            }
            // Most characters have one glyph.
            if (c.glyph_count == 1) {
                at = place_glyph_on_pen(glyphs[glyphs_from], at);
                glyphs_end = glyphs_from + 1;
            } else {
                glyphs_end = glyphs_from + c.glyph_count;
                for (Uint32 g = glyphs_from; g < glyphs_end; ++g) at = place_glyph_on_pen(glyphs[g], at);
            }
        }
        c.x = round_pen(cluster_from);
    }
    // The caret after the last shown character is its cluster's trailing
    // edge.
    const Sint32 trailing_edge = open ? round_pen(at) : 0;
    line.glyph_range = contiguous;
    if (!any_glyph) line.first_glyph = 0;
    line.end_glyph = any_glyph ? glyphs_end : 0;
    const long long ellipsis_advance = line.ellipsis ? line.ellipsis_glyph.advance : 0;
    const long long total = clamp_fine(at + ellipsis_advance);
    if (line.ellipsis) place_glyph(line.ellipsis_glyph, total - ellipsis_advance);
    line.end_x = round_26_6(total);
    line.width = line.end_x > 0 ? line.end_x : 0;
    line.end_caret = 0;
    if (line.ellipsis) {
        line.end_caret = line.ellipsis_glyph.pen;
    } else if (line.shown_end > first) {
        line.end_caret = trailing_edge;
    }
    LinePen after(text);
    after.jump(0);
    for (Uint32 k = line.shown_end; k < line.end_char; ++k) {
        Char &c = chars[k];
        c.line = index;
        c.x = line.ellipsis ? line.end_caret : line.end_caret + after.step(c, false);
        leave_unplaced(text, c);
    }
    line.after_caret = line.ellipsis ? line.end_caret : line.end_caret + after.pen();
}

// Shaped lines in the order of their visual slots: the shown characters
// are placed in display order (a right-to-left paragraph's ellipsis at the
// left, a left-to-right one's at the right), and each character's caret is
// its leading edge in the direction of its level after rule L1; the caret
// after the last shown character is on that character's trailing edge
// (next to it, as the logical order has it), or before the ellipsis.
// Characters past the shown ones take that caret, moving on over hanging
// spaces as the pen would, in the paragraph's direction.
bool place_visual(VellixText &text, Line &line, Uint32 index, Array<long long> &extents) {
    const Uint32 first = line.first_char;
    const Uint32 count = line.shown_end - first;
    const Uint32 *const order = text.visual.begin() + line.first_slot;
    const Uint8 *const levels = text.visual_levels.begin() + line.first_slot;
    for (Uint32 k = first; k < line.end_char; ++k) text.chars[k].line = index;

    // Each shown slot's extent [from, to) in 26.6 from the line's left
    // edge.  The pen runs from the paragraph's start: from the left, or in
    // a right-to-left paragraph from the right edge, so that tab stops count
    // from the start as they do when the line is broken; those extents are
    // turned round once the line's width is known (without tabs both ways
    // give the same numbers).
    if (!extents.reserve(2 * static_cast<std::size_t>(count))) return false;
    long long *from_of = extents.begin();
    long long *to_of = from_of + count;
    const bool rtl = line.right_to_left;
    LinePen pen(text);
    for (Uint32 n = 0; n < count; ++n) {
        const Uint32 i = rtl ? count - 1 - n : n;
        const Char &c = text.chars[order[i]];
        from_of[i] = pen.fine();
        if (!c.continues) pen.step(c, false);
        to_of[i] = pen.fine();
    }
    const long long ellipsis_advance = line.ellipsis ? line.ellipsis_glyph.advance : 0;
    const long long total = clamp_fine(pen.fine() + ellipsis_advance);
    if (rtl) {
        for (Uint32 i = 0; i < count; ++i) {
            const long long right = from_of[i];
            from_of[i] = total - to_of[i];
            to_of[i] = total - right;
        }
    }

    Sint32 trailing_edge = 0;
    for (Uint32 i = 0; i < count; ++i) {
        const Uint32 k = order[i];
        Char &c = text.chars[k];
        if (c.continues) continue;
        long long at = from_of[i];
        for (Uint32 g = c.first_glyph; g < c.first_glyph + c.glyph_count; ++g) at = place_glyph(text.glyphs[g], at);
        // A character whose level L1 changed (white space at the line's
        // end, before a tab) takes the direction of its new level.
        const Uint8 kept = c.level;
        c.level = levels[k - first];
        const Uint32 last = place_cluster_carets(text, k, line.shown_end, from_of[i], to_of[i]);
        c.level = kept;
        // The caret after the line's last character in logical order sits
        // on that character's trailing edge.
        if (last + 1 == line.shown_end) {
            trailing_edge = round_26_6((levels[k - first] & 1) ? from_of[i] : to_of[i]);
        }
    }
    if (line.ellipsis) place_glyph(line.ellipsis_glyph, rtl ? 0 : total - ellipsis_advance);
    line.end_x = round_26_6(total);
    line.width = line.end_x > 0 ? line.end_x : 0;
    line.end_caret = line.right_to_left ? line.width : 0;
    if (line.ellipsis) {
        line.end_caret = line.right_to_left ? line.ellipsis_glyph.pen_end : line.ellipsis_glyph.pen;
    } else if (count > 0) {
        line.end_caret = trailing_edge;
    }
    // Past the shown characters: hanging spaces and the line end.  The
    // first takes the caret after the shown characters; the others lie
    // beyond the paragraph's end edge (rule L1 puts hanging white space at
    // the paragraph's level, at the end of the line), moving on as the pen
    // would.  That caret is on the last character's trailing edge, which
    // after a run of the other direction is inside the line: counting on
    // from there would put the hanging spaces' carets among that run's
    // glyphs.
    const Sint32 end_edge = line.right_to_left ? 0 : line.end_x;
    LinePen after(text);
    after.jump(0);
    for (Uint32 k = line.shown_end; k < line.end_char; ++k) {
        Char &c = text.chars[k];
        const Sint32 moved = after.step(c, false);
        leave_unplaced(text, c);
        if (line.ellipsis || k == line.shown_end) {
            c.x = line.end_caret;
            continue;
        }
        c.x = line.right_to_left ? end_edge - moved : end_edge + moved;
    }
    // After them all, as the pen would go on: past the end edge, and never
    // behind the carets of the hanging white space.
    line.after_caret = line.end_caret;
    if (!line.ellipsis && line.shown_end < line.end_char) {
        line.after_caret = line.right_to_left ? end_edge - after.pen() : end_edge + after.pen();
    }
    return true;
}

inline __attribute__((always_inline)) bool add_glyph(VellixText &text, const Line &line, const Glyph &g) {
    if (!g.composite) return true;
    DrawOp *op = text.draw.append_unset();
    if (!op) return false;
    write_glyph(*op, line.x, static_cast<long long>(line.y) + line.baseline, g, *g.entry);
    return true;
}

// Underline bars from the baseline down, as the plain calls draw them, or
// strikethrough bars at their runs' strikeout rows: the pen before each
// character (or glyph) to the pen after it.  A bar that
// starts where the last one of the same paint ended (or, right to left,
// ends where it started) extends it.
class Bars {
public:
    Bars(VellixText &text, const Line &line, bool strike) : text_(text), line_(line), strike_(strike) {}

    bool add(Uint32 run_index, Sint32 from, Sint32 to) {
        const Run &run = text_.runs[run_index];
        if (!(strike_ ? run.strike : run.underline) || to <= from) return true;
        const Sint32 x = clamp_pen(static_cast<long long>(line_.x) + from);
        if (open_ && run_index == run_ && x == x_ + w_) {
            w_ += to - from;
            return true;
        }
        // Right to left, characters come from right to left.
        if (open_ && run_index == run_ && x + (to - from) == x_) {
            x_ = x;
            w_ += to - from;
            return true;
        }
        if (!flush()) return false;
        open_ = true;
        run_ = run_index;
        x_ = x;
        w_ = to - from;
        return true;
    }

    bool flush() {
        if (!open_) return true;
        open_ = false;
        const Run &run = text_.runs[run_];
        const Sint32 top = clamp_pen(static_cast<long long>(line_.y) + line_.baseline - (strike_ ? run.strike_top : 0));
        const Sint32 height = strike_ ? run.strike_height : run.underline_height;
        // A bar of more than 65 535 pixels either way (a line that long, a
        // face that large) is drawn as pieces that size at most.
        constexpr Sint32 kPiece = 0xFFFF;
        Sint32 y = 0;
        do {
            const Sint32 h = height - y > kPiece ? kPiece : height - y;
            for (Sint32 x = 0; x < w_; x += kPiece) {
                DrawOp op;
                op.bitmap = nullptr;
                op.x = clamp_pen(static_cast<long long>(x_) + x);
                op.y = clamp_pen(static_cast<long long>(top) + y);
                op.run = run_;
                op.w = static_cast<Uint16>(w_ - x > kPiece ? kPiece : w_ - x);
                op.h = static_cast<Uint16>(h > 0 ? h : 0);
                if (!text_.draw.push(op)) return false;
            }
            y += kPiece;
        } while (y < height);
        return true;
    }

private:
    VellixText &text_;
    const Line &line_;
    bool strike_;
    bool open_ = false;
    Uint32 run_ = 0;
    Sint32 x_ = 0, w_ = 0;
};

bool draw_line(VellixText &text, const Line &line, bool underlined) {
    // The per-character layout without underlines: its glyphs are the
    // shown characters' own, one each, in the same order; and so are a
    // shaped left-to-right line's, when they lie in one range.
    if (!underlined && (!text.shaped || line.glyph_range)) {
        const auto glyph_at = [&](Uint32 k) {
            return k < text.chars.size() ? text.chars[k].first_glyph : static_cast<Uint32>(text.glyphs.size());
        };
        const Uint32 from = text.shaped ? line.first_glyph : glyph_at(line.first_char);
        const Uint32 to = text.shaped ? line.end_glyph : glyph_at(line.shown_end);
        if (from < to) {
            DrawSpan *span = text.draw_spans.append_unset();
            if (!span) return false;
            span->line = static_cast<Uint32>(&line - text.lines.begin());
            span->first_glyph = from;
            span->end_glyph = to;
            span->before = static_cast<Uint32>(text.draw.size());
        }
        return !line.ellipsis || add_glyph(text, line, line.ellipsis_glyph);
    }
    Bars bars(text, line, false), strikes(text, line, true);
    const auto add_bars = [&](Uint32 run, Sint32 from, Sint32 to) {
        return bars.add(run, from, to) && strikes.add(run, from, to);
    };
    for (Uint32 k = line.first_char; k < line.shown_end; ++k) {
        const Char &c = text.chars[k];
        if (c.kind != CharKind::printable) continue;
        Sint32 after = c.x;
        for (Uint32 g = c.first_glyph; g < c.first_glyph + c.glyph_count; ++g) {
            const Glyph &glyph = text.glyphs[g];
            if (!add_glyph(text, line, glyph)) return false;
            if (underlined && text.shaped && !add_bars(glyph.run, glyph.pen, glyph.pen_end)) return false;
            after = glyph.pen_end;
        }
        if (underlined && !text.shaped && !add_bars(c.run, c.x, after)) return false;
    }
    if (line.ellipsis) {
        const Glyph &g = line.ellipsis_glyph;
        if (!add_glyph(text, line, g)) return false;
        if (!add_bars(g.run, g.pen, g.pen_end)) return false;
    }
    return bars.flush() && strikes.flush();
}

}  // namespace

bool position_lines(VellixText &text) {
    Sint32 widest = 0;
    Array<long long> extents;
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        Line &line = text.lines[i];
        measure_line(text, line);
        if (line.placed) {
            // Placed while broken (break_and_place_per_character).
        } else if (!text.shaped) {
            place_logical(text, line, static_cast<Uint32>(i));
        } else if (line.logical) {
            place_left_to_right(text, line, static_cast<Uint32>(i));
        } else if (!place_visual(text, line, static_cast<Uint32>(i), extents)) {
            SDL_OutOfMemory();
            return false;
        }
        if (line.width > widest) widest = line.width;
    }
    text.width = text.options.wrap_width > 0 ? text.options.wrap_width : widest;

    // Left and right alignment are mirrored in a paragraph whose direction
    // comes from its own text (as an automatic direction mirrors them in
    // Pango); a forced direction keeps them literal.
    const bool automatic = (text.options.flags & (VELLIX_TEXT_LTR | VELLIX_TEXT_RTL)) == 0;
    const bool sided = text.options.align == VELLIX_ALIGN_LEFT || text.options.align == VELLIX_ALIGN_RIGHT;
    // In a box of set height the lines start at its top, middle or bottom.
    long long y = 0;
    long long content = 0;
    if (text.box_height > 0) {
        for (const Line &line : text.lines) content += line.height;
        content += static_cast<long long>(text.line_spacing) * static_cast<long long>(text.lines.size() - 1);
        const long long room = text.box_height - content;
        if (room > 0 && text.box_valign == VELLIX_VALIGN_MIDDLE) y = room / 2;
        if (room > 0 && text.box_valign == VELLIX_VALIGN_BOTTOM) y = room;
    }
    Sint32 start = 0;
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        Line &line = text.lines[i];
        const Sint32 room = text.width - line.width;
        Sint32 x = 0;
        Sint32 align = text.options.align;
        if (automatic && sided && line.right_to_left) align = align == VELLIX_ALIGN_LEFT ? VELLIX_ALIGN_RIGHT : VELLIX_ALIGN_LEFT;
        switch (align) {
        case VELLIX_ALIGN_CENTER: x = room / 2; break;
        case VELLIX_ALIGN_RIGHT: x = room; break;
        case VELLIX_ALIGN_START: x = line.right_to_left ? room : 0; break;
        case VELLIX_ALIGN_END: x = line.right_to_left ? 0 : room; break;
        default: break;
        }
        line.x = x > 0 ? x : 0;
        line.y = clamp_pen(y);
        y += line.height;
        if (i + 1 < text.lines.size()) y += text.line_spacing;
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
    text.height = clamp_pen(text.box_height > content ? text.box_height : y);

    // A span of glyphs a line at most.
    if (!text.draw_spans.reserve(text.lines.size())) {
        SDL_OutOfMemory();
        return false;
    }
    bool underlined = false;
    for (const Run &run : text.runs) underlined = underlined || run.underline || run.strike;
    for (const Line &line : text.lines) {
        if (!draw_line(text, line, underlined)) {
            SDL_OutOfMemory();
            return false;
        }
    }
    return true;
}

}  // namespace vellix::detail
