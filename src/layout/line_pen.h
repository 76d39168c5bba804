// The pen along one line, shared by breaking and positioning so that the
// widths lines are broken by are the widths they are drawn with.
#pragma once

#include "layout/prepared_text.h"

namespace vellix::detail {

// Pens stay within this, however large the glyphs and tab stops.
constexpr Sint32 kPenLimit = 0x3FFFFFFF;

inline Sint32 clamp_pen(long long pen) {
    if (pen > kPenLimit) return kPenLimit;
    if (pen < -kPenLimit) return -kPenLimit;
    return static_cast<Sint32>(pen);
}

// A 26.6 pen kept within kPenLimit pixels.  Pens so far out are rare: a
// branch on them keeps the comparisons out of the chain of additions that
// a line's pens are.
inline long long clamp_fine(long long v) {
    constexpr long long limit = static_cast<long long>(kPenLimit) * 64;
    if (__builtin_expect(v > limit || v < -limit, 0)) return v > limit ? limit : -limit;
    return v;
}

// A pen kept within kPenLimit pixels (as clamp_fine keeps them, and tab
// stops are) in whole pixels: round_26_6 without the bounds, which such a
// pen never passes.
inline Sint32 round_pen(long long fine) { return static_cast<Sint32>((fine + 32) >> 6); }

// Places a glyph whose pen is at (26.6) and returns the pen after it.
inline long long place_glyph(Glyph &glyph, long long at) {
    glyph.pen = round_26_6(at);
    // Most glyphs sit on the pen.
    glyph.x = glyph.x_offset == 0 ? glyph.pen : round_26_6(at + glyph.x_offset);
    const long long after = clamp_fine(at + glyph.advance);
    glyph.pen_end = round_26_6(after);
    return after;
}

// place_glyph for a pen kept within kPenLimit pixels, as a line's pen is
// from its start, after clamp_fine and tab stops.
inline long long place_glyph_on_pen(Glyph &glyph, long long at) {
    glyph.pen = round_pen(at);
    glyph.x = glyph.x_offset == 0 ? glyph.pen : round_26_6(at + glyph.x_offset);
    const long long after = clamp_fine(at + glyph.advance);
    glyph.pen_end = round_pen(after);
    return after;
}

// Starts at 0 at the line's start and moves in 26.6 pixels.  The first
// glyph of a line, and the first after a tab, drops its kerning: there is
// no glyph before it on the line to kern against.  Control characters in
// between keep the kerning, as they do in the plain calls.  Tab stops are
// whole pixels, from the pen rounded.
class LinePen {
public:
    explicit LinePen(VellixText &text) : text_(&text) {}

    // The pen in whole pixels, and in 26.6.
    Sint32 pen() const { return round_26_6(pen_); }
    long long fine() const { return pen_; }

    // Moves the pen over character c and returns where it started, in
    // whole pixels.  With place set, the character's glyphs get their
    // positions.
    Sint32 step(const Char &c, bool place) {
        const Sint32 start = pen();
        if (c.kind == CharKind::tab) {
            tab(c, start);
            return start;
        }
        for (Uint32 g = c.first_glyph; g < c.first_glyph + c.glyph_count; ++g) step(text_->glyphs[g], place);
        return start;
    }

    // step(c, false) without the pen where c starts.
    void advance(const Char &c) {
        if (c.kind == CharKind::tab) {
            tab(c, pen());
            return;
        }
        // Most characters have one glyph.
        if (c.glyph_count == 1) {
            step(text_->glyphs[c.first_glyph], false);
            return;
        }
        for (Uint32 g = c.first_glyph; g < c.first_glyph + c.glyph_count; ++g) step(text_->glyphs[g], false);
    }

    // step(c, true) for a character of the per-character layout, which has
    // one glyph at most (and a tab none).
    Sint32 place_char(const Char &c) {
        const Sint32 start = pen();
        if (c.glyph_count != 0) {
            Glyph &glyph = text_->glyphs[c.first_glyph];
            pen_ = place_glyph(glyph, fresh_ ? pen_ : pen_ + glyph.kerning);
            fresh_ = false;
        } else if (c.kind == CharKind::tab) {
            tab(c, start);
        }
        return start;
    }

    // Moves the pen over one glyph.
    void step(Glyph &glyph, bool place) {
        long long at = pen_;
        if (!fresh_) at += glyph.kerning;
        pen_ = place ? place_glyph(glyph, at) : clamp_fine(at + glyph.advance);
        fresh_ = false;
    }

    // Moves the pen to where glyphs placed one after another from it with
    // place_glyph ended: the same as stepping over them when they carry no
    // kerning, as shaped glyphs don't (HarfBuzz's advances include it).
    void placed_to(long long fine) {
        pen_ = fine;
        fresh_ = false;
    }

    // Moves the pen to a whole pixel (a tab stop found elsewhere).
    void jump(Sint32 pixels) {
        pen_ = static_cast<long long>(pixels) * 64;
        fresh_ = true;
    }

private:
    // Moves the pen from start (whole pixels) over a tab: to a set stop, or
    // past them to the next uniform stop.  Before a right, centred or
    // decimal stop the pen goes as far as its segment's lead, but never
    // back.
    void tab(const Char &c, Sint32 start) {
        fresh_ = true;
        const VellixTabStop *stop = text_->tab_stop_count > 0 ? next_set_stop(*text_, start) : nullptr;
        if (!stop) {
            pen_ = static_cast<long long>(next_tab_stop(start, tab_width_of(*text_, text_->runs[c.run]))) * 64;
            return;
        }
        long long at = static_cast<long long>(stop->position) * 64;
        if (stop->align != VELLIX_TAB_LEFT) {
            at -= segment_lead(*text_, static_cast<Uint32>(&c - text_->chars.begin()), stop->align);
            if (at < pen_) at = pen_;
        }
        pen_ = at;
    }

    VellixText *text_;
    long long pen_ = 0;
    bool fresh_ = true;
};

}  // namespace vellix::detail
