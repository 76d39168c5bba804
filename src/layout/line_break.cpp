// Breaking: lines end at line ends, wrap at UAX #14 break opportunities
// (from libunibreak) or, in a word wider than the width, between
// characters, and the last line kept under a line limit ends with U+2026.
#include "layout/break_finder.h"
#include "layout/line_pen.h"

#include "fonts/face_cache.h"

namespace vellix::detail {
namespace {

constexpr Uint32 kEllipsis = 0x2026;

Line empty_line(Uint32 first) {
    Line line;
    std::memset(&line, 0, sizeof line);
    line.first_char = line.end_char = line.shown_end = first;
    return line;
}

// next_line for a wrapped line of the per-character layout, which places
// the characters as it steps over them, as positioning would: each
// character's line and pen, and its glyph.  A character stepped over past
// where the line breaks is placed again by the line that holds it, which
// comes later.  The line's end is set by finish_placed once its shown
// characters are known.
bool place_line(VellixText &text, BreakFinder &breaks, Uint32 first, Line &line) {
    const Uint32 n = static_cast<Uint32>(text.chars.size());
    const Sint32 wrap = text.options.wrap_width;
    const Uint32 index = static_cast<Uint32>(text.lines.size());
    // The pen in whole pixels is past wrap from this 26.6 value on.
    const long long past = (static_cast<long long>(wrap) + 1) * 64 - 32;
    LinePen pen(text);
    Char *const chars = text.chars.begin();
    Char *c = chars + first;
    for (Char *const stop = chars + n; c < stop; ++c) {
        c->line = index;
        if (c->kind == CharKind::line_end) {
            c->x = pen.pen();
            ++c;
            break;
        }
        c->x = pen.place_char(*c);
        if (pen.fine() >= past && !c->hangs && !c->continues && c > chars + first) {
            Uint32 end = static_cast<Uint32>(c - chars);
            Uint32 last_break = end;
            if (!breaks.last_before(first, end, last_break)) return false;
            if (last_break != end) end = last_break + 1;
            line.end_x = chars[end].x;  // the pen before the next line's first character
            line.end_char = line.shown_end = end;
            return true;
        }
    }
    line.end_x = pen.pen();  // the pen at the text's end, or at its line end
    line.end_char = line.shown_end = static_cast<Uint32>(c - chars);
    return true;
}

// The end of a line place_line placed, as positioning gives it: the pen
// where its shown characters end (the caret of the first hidden one), and
// the pen after all its characters.
void finish_placed(const VellixText &text, Line &line) {
    line.after_caret = line.end_x;
    if (line.shown_end < line.end_char) line.end_x = text.chars[line.shown_end].x;
    line.width = line.end_x > 0 ? line.end_x : 0;
    line.end_caret = line.end_x;
    line.placed = true;
}

// The characters from first on that fit one line: up to and including a
// line end, or, when wrapping, up to the last break opportunity before the
// first character that doesn't fit (white space never fails to fit: it
// hangs).  Without an opportunity the line breaks before that character,
// so every line holds at least one character while any remain.  False
// when memory runs out.
bool next_line(VellixText &text, BreakFinder &breaks, Uint32 first, Line &line) {
    const Uint32 n = static_cast<Uint32>(text.chars.size());
    const Sint32 wrap = text.options.wrap_width;
    line = empty_line(first);
    Uint32 end = first;
    if (wrap <= 0) {
        while (end < n && text.chars[end].kind != CharKind::line_end) ++end;
        if (end < n) ++end;
        line.end_char = line.shown_end = end;
        return true;
    }
    if (!text.shaped) return place_line(text, breaks, first, line);
    LinePen pen(text);
    while (end < n) {
        const Char &c = text.chars[end];
        if (c.kind == CharKind::line_end) {
            ++end;
            break;
        }
        LinePen ahead = pen;
        ahead.step(c, false);
        if (!c.hangs && !c.continues && ahead.pen() > wrap && end > first) {
            Uint32 last_break = end;
            if (!breaks.last_before(first, end, last_break)) return false;
            if (last_break != end) end = last_break + 1;
            break;
        }
        pen = ahead;
        ++end;
    }
    line.end_char = line.shown_end = end;
    return true;
}

// Where a line's shown characters end: before its line end, and, when
// wrapping, before the white space that hangs at its end.
Uint32 shown_end_of(const VellixText &text, const Line &line) {
    Uint32 end = line.end_char;
    if (end > line.first_char && text.chars[end - 1].kind == CharKind::line_end) --end;
    if (text.options.wrap_width > 0) {
        while (end > line.first_char && text.chars[end - 1].hangs) --end;
    }
    return end;
}

// The pen after the characters [line.first_char, end) and a glyph of the
// given advance (26.6), in whole pixels.
Sint32 pen_after(VellixText &text, const Line &line, Uint32 end, Sint32 advance) {
    LinePen pen(text);
    for (Uint32 k = line.first_char; k < end; ++k) pen.step(text.chars[k], false);
    return round_26_6(pen.fine() + advance);
}

// The last line kept ends with U+2026 in the face in force where it is cut,
// dropping characters from its end until the ellipsis fits the wrap width.
void truncate_last(VellixText &text, Line &line) {
    line.ellipsis = true;
    Uint32 run_index = text.end_run;
    if (line.shown_end > line.first_char) {
        run_index = text.chars[line.shown_end - 1].run;
    } else if (line.first_char < text.chars.size()) {
        run_index = text.chars[line.first_char].run;
    }
    const Run &run = text.runs[run_index];
    Glyph &g = line.ellipsis_glyph;
    std::memset(&g, 0, sizeof g);
    g.cluster = line.shown_end;
    g.run = run_index;
    if (run.face) {
        g.entry = glyph(run.face, char_index(run.face, kEllipsis));
        if (g.entry)
            g.advance = to_26_6(static_cast<long long>(g.entry->advance) + (run.paint.bold ? run.paint.bold_offset : 0));
    }
    g.composite = g.entry && run.paint.alpha != 0;

    const auto trim = [&] {
        while (line.shown_end > line.first_char) {
            const Char &c = text.chars[line.shown_end - 1];
            if (!c.hangs && c.kind != CharKind::line_end && c.kind != CharKind::control) break;
            --line.shown_end;
        }
    };
    trim();
    const Sint32 wrap = text.options.wrap_width;
    if (wrap > 0) {
        while (line.shown_end > line.first_char &&
               pen_after(text, line, line.shown_end, g.advance) > wrap) {
            --line.shown_end;
            trim();
        }
    }
}

}  // namespace

bool break_lines(VellixText &text) {
    const Uint32 n = static_cast<Uint32>(text.chars.size());
    const Sint32 max_lines = text.options.max_lines;
    // Break opportunities are looked for only where a line overflows: a
    // text whose lines all fit (or that isn't wrapped) never needs them.
    BreakFinder breaks(text.chars.begin(), text.chars.size(), text.options.language);
    Uint32 first = 0;
    for (;;) {
        Line line = empty_line(n);
        if (first < n && !next_line(text, breaks, first, line)) return false;
        line.shown_end = shown_end_of(text, line);
        if (first < n && !text.shaped && text.options.wrap_width > 0) finish_placed(text, line);
        // An empty line after a final line end keeps the last paragraph's
        // direction.
        if (first < n) {
            line.right_to_left = text.chars[first].paragraph_rtl;
        } else {
            line.right_to_left =
                n > 0 ? text.chars[n - 1].paragraph_rtl : (text.options.flags & VELLIX_TEXT_RTL) != 0;
        }
        if (!text.lines.push(line)) {
            SDL_OutOfMemory();
            return false;
        }
        first = line.end_char;
        // The text's end, unless it ends with a line end: then an empty line
        // follows, where a caret after that line end goes.
        if (first >= n && (n == 0 || text.chars[n - 1].kind != CharKind::line_end || line.first_char == n)) break;
        if (max_lines > 0 && text.lines.size() > static_cast<std::size_t>(max_lines)) break;
    }
    if (max_lines > 0 && text.lines.size() > static_cast<std::size_t>(max_lines)) {
        text.lines.truncate(static_cast<std::size_t>(max_lines));
        Line &last = text.lines.back();
        // Only an empty line after a final line end was cut: nothing to
        // stand for.
        if (last.end_char < n) {
            last.end_char = n;
            truncate_last(text, last);
            // Positioning places it anew, with its ellipsis; the glyphs of
            // its hidden characters are never drawn.
            last.placed = false;
        }
    }
    return true;
}

}  // namespace vellix::detail
