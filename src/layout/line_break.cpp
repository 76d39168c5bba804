// Breaking: lines end at line ends, wrap at UAX #14 break opportunities
// (ICU's, in the text's language) or, in a word wider than the width,
// between characters, and the last line kept under a line limit ends with
// U+2026.
#include "layout/glyph_memo.h"
#include "layout/line_pen.h"
#include "layout/segmentation.h"

namespace vellix::detail {
namespace {

constexpr Uint32 kEllipsis = 0x2026;

// The break opportunities where a wrapped line may end, asked of ICU only
// where a line overflows.  ICU's iterator resumes at any boundary reading
// nothing before it, so it is started at one close before the overflow:
// a Latin letter after spaces that follow a Latin letter, where the rules
// always break (spaces break after anything but opening punctuation, a
// quotation mark, closing punctuation, a dash pair or a zero width space);
// prose has one in the last word or two.  When only Latin letters follow
// it up to the overflow, ICU isn't asked at all: the rules never break
// between two letters.  A line without such a start (no spaces, or other
// scripts) is walked from the last boundary known, which only moves
// forward, so that a long run without opportunities is read once: lines
// inside it are answered from the iterator's own memory of its boundaries.
//
// The segmenter may have answered before (a text laid out again keeps
// its own): every walk here starts with a restart.
class Opportunities {
public:
    Opportunities(const VellixText &text, Segmenter &lines) : chars_(text.chars.begin()), lines_(lines) {}

    // Where a line from first that overflows at character end (first < end <
    // count) ends: at the last opportunity in (first, end] that no
    // character continuing a cluster follows, or, without one, at end.
    // False when ICU fails (SDL's error set), which is taken as memory
    // running out.
    bool line_end(Uint32 first, Uint32 end, Uint32 &out) {
        out = end;
        bool any = false;
        // Every boundary up to known_ has been seen, and none after first
        // but those that continue a cluster.
        const Uint32 seen = known_;
        const auto take = [&](Uint32 b) {
            if (b > known_) known_ = b;
            if (b <= first || chars_[b].continues) return;
            out = b;
            any = true;
        };
        Uint32 seed = end;
        while (seed > first && !certain_break(seed)) --seed;
        if (seed > first && !chars_[seed].continues) {
            Uint32 letters = seed;
            while (letters <= end && latin_letter(chars_[letters].code_point)) ++letters;
            if (letters > end) {
                out = seed;
                if (seed > known_) {
                    known_ = seed;
                    walking_ = false;
                }
                return true;
            }
        }
        if (seed > first) {
            lines_.restart(seed);
            walking_ = false;
            take(seed);
            for (Uint32 b = lines_.following(seed); b <= end; b = lines_.following(b)) take(b);
            if (lines_.failed()) return false;
            if (any) return true;
        }
        // No certain start, or every opportunity after it continues a
        // cluster: the walk goes on from the boundaries seen before.
        if (!walking_ || seen < known_) {
            lines_.restart(seen);
            walking_ = true;
        }
        for (Uint32 b = lines_.following(seen); b <= end; b = lines_.following(b)) take(b);
        return !lines_.failed();
    }

private:
    static bool latin_letter(Uint32 c) { return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

    // Whether the rules break before character at whatever the language: a
    // Latin letter after spaces after a Latin letter.
    bool certain_break(Uint32 at) const {
        if (!latin_letter(chars_[at].code_point) || chars_[at - 1].code_point != ' ') return false;
        Uint32 k = at - 1;
        while (k > 0 && chars_[k - 1].code_point == ' ') --k;
        return k > 0 && latin_letter(chars_[k - 1].code_point);
    }

    const Char *chars_;
    Segmenter &lines_;
    Uint32 known_ = 0;      // the last boundary known (0 is one)
    bool walking_ = false;  // ICU's text starts at a boundary at or before known_
};

Line empty_line(Uint32 first) {
    Line line;
    std::memset(&line, 0, sizeof line);
    line.first_char = line.end_char = line.shown_end = first;
    return line;
}

// The characters from first on that fit one line: up to and including a
// line end, or, when wrapping, up to the last break opportunity before the
// first character that doesn't fit (white space never fails to fit: it
// hangs).  Without an opportunity the line breaks before that character,
// so every line holds at least one character while any remain.  False
// when memory runs out.
bool next_line(VellixText &text, Opportunities &breaks, Uint32 first, Line &line) {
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
    // The pen in whole pixels is past wrap from this 26.6 value on.
    const long long past = (static_cast<long long>(wrap) + 1) * 64 - 32;
    LinePen pen(text);
    const Char *const chars = text.chars.begin();
    for (; end < n; ++end) {
        const Char &c = chars[end];
        if (c.kind == CharKind::line_end) {
            ++end;
            break;
        }
        pen.advance(c);
        if (pen.fine() >= past && !c.hangs && !c.continues && end > first) {
            if (!breaks.line_end(first, end, end)) return false;
            break;
        }
    }
    line.end_char = line.shown_end = end;
    return true;
}

// The fused path's next_line, for a wrapped line of the per-character
// layout: it places the characters as it steps over them, as positioning
// would (each character's line and pen, and its glyph), and breaks where
// next_line does.  A character stepped over past where the line breaks is
// placed again by the line that holds it, which comes later.  The line's
// end is set by finish_placed once its shown characters are known.
bool place_line(VellixText &text, Opportunities &breaks, Uint32 first, Line &line) {
    const Uint32 n = static_cast<Uint32>(text.chars.size());
    const Sint32 wrap = text.options.wrap_width;
    const Uint32 index = static_cast<Uint32>(text.lines.size());
    // The pen in whole pixels is past wrap from this 26.6 value on.
    const long long past = (static_cast<long long>(wrap) + 1) * 64 - 32;
    line = empty_line(first);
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
            if (!breaks.line_end(first, end, end)) return false;
            line.end_x = chars[end].x;  // the pen before the next line's first character
            line.end_char = line.shown_end = end;
            return true;
        }
    }
    line.end_x = pen.pen();  // the pen at the text's end, or at its line end
    line.end_char = line.shown_end = static_cast<Uint32>(c - chars);
    return true;
}

// The end of a line place_line placed, as place_logical gives it: the pen
// where its shown characters end (the caret of the first hidden one), and
// the pen after all its characters.
void finish_placed(const VellixText &text, Line &line) {
    line.after_caret = line.end_x;
    if (line.shown_end < line.end_char) line.end_x = text.chars[line.shown_end].x;
    line.width = line.end_x > 0 ? line.end_x : 0;
    line.end_caret = line.end_x;
    line.placed = true;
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
        g.entry = take_char_glyph(run.face, kEllipsis);
        if (g.entry)
            g.advance = to_26_6(static_cast<long long>(g.entry->advance) + (run.paint.bold ? run.paint.bold_offset : 0));
    }
    g.composite = g.entry && run.paint.alpha != 0;

    // The cut leaves no white space, line end or control at the line's
    // end.
    const auto ends_shown = [&](Uint32 end) {
        const Char &c = text.chars[end - 1];
        return !c.hangs && c.kind != CharKind::line_end && c.kind != CharKind::control;
    };
    while (line.shown_end > line.first_char && !ends_shown(line.shown_end)) --line.shown_end;
    const Sint32 wrap = text.options.wrap_width;
    if (wrap <= 0) return;
    // The cut is the last place up to the shown end where the ellipsis
    // after the characters before it fits the width, found in one pass
    // over the line's pens; it falls only between grapheme clusters (or at
    // the line's start).  The clusters are found over the line's
    // characters and the one after them, which decides the boundary at
    // the shown end; if ICU fails, the line is cut between characters.
    const Uint32 first = line.first_char, last = line.shown_end;
    const Uint32 through = last < text.chars.size() ? last + 1 : last;
    Segmenter graphemes(text.chars.begin() + first, through - first, SegmentKind::grapheme, nullptr);
    Uint32 boundary = first;  // the first cluster boundary from j on
    Uint32 cut = first;
    LinePen pen(text);
    for (Uint32 j = first; j <= last; ++j) {
        if (boundary < j) boundary = first + graphemes.following(boundary - first);
        if (j > first && boundary == j && ends_shown(j) && round_26_6(pen.fine() + g.advance) <= wrap) cut = j;
        if (j < last) pen.step(text.chars[j], false);
    }
    line.shown_end = cut;
}

// Breaking, and with place set the fused path's placing too.
bool break_all(VellixText &text, bool place) {
    const Uint32 n = static_cast<Uint32>(text.chars.size());
    // The lines kept: under the line limit, and those that fit the box's
    // height (the first always), whichever are fewer.
    std::size_t limit = text.options.max_lines > 0 ? static_cast<std::size_t>(text.options.max_lines) : SIZE_MAX;
    long long bottom = 0;  // of the lines so far, within a box of set height
    // Break opportunities are looked for only where a line overflows: a
    // text whose lines all fit (or that isn't wrapped) never needs them.
    // A text laid out again brings the segmenter it keeps; otherwise one
    // is made here (it opens only when first asked).
    Segmenter own(text.chars.begin(), n, SegmentKind::line, text.options.language);
    Opportunities breaks(text, text.line_breaks ? *text.line_breaks : own);
    Uint32 first = 0;
    for (;;) {
        Line line = empty_line(n);
        if (first < n && !(place ? place_line(text, breaks, first, line) : next_line(text, breaks, first, line)))
            return false;
        line.shown_end = shown_end_of(text, line);
        if (first < n && place) finish_placed(text, line);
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
        if (text.box_height > 0) {
            Line &pushed = text.lines.back();
            measure_line(text, pushed);
            if (text.lines.size() > 1) bottom += text.line_spacing;
            bottom += pushed.height;
            if (bottom > text.box_height && text.lines.size() > 1 && text.lines.size() - 1 < limit)
                limit = text.lines.size() - 1;
        }
        first = line.end_char;
        // The text's end, unless it ends with a line end: then an empty line
        // follows, where a caret after that line end goes.
        if (first >= n && (n == 0 || text.chars[n - 1].kind != CharKind::line_end || line.first_char == n)) break;
        if (text.lines.size() > limit) break;
    }
    if (text.lines.size() > limit) {
        text.lines.truncate(limit);
        Line &last = text.lines.back();
        // Only an empty line after a final line end was cut: nothing to
        // stand for.
        if (last.end_char < n) {
            last.end_char = n;
            truncate_last(text, last);
            if (place) {
                // Positioning places it anew, with its ellipsis.  The
                // glyphs its cut characters hide stay unplaced, as breaking
                // alone leaves them.
                last.placed = false;
                const Uint32 from = last.shown_end < n ? text.chars[last.shown_end].first_glyph
                                                       : static_cast<Uint32>(text.glyphs.size());
                for (Uint32 g = from; g < text.glyphs.size(); ++g) {
                    Glyph &glyph = text.glyphs[g];
                    glyph.x = glyph.pen = glyph.pen_end = 0;
                }
            }
        }
    }
    return true;
}

}  // namespace

bool break_lines(VellixText &text) { return break_all(text, false); }

bool break_and_place_per_character(VellixText &text) { return break_all(text, true); }

}  // namespace vellix::detail
