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

// Starts at 0 at the line's start.  The first glyph of a line, and the
// first after a tab, drops its kerning: there is no glyph before it on the
// line to kern against.  Control characters in between keep the kerning,
// as they do in the plain calls.
class LinePen {
public:
    explicit LinePen(VellixText &text) : text_(&text) {}

    Sint32 pen() const { return pen_; }

    // Moves the pen over character c and returns where it started.  With
    // place set, the character's glyphs get their positions.
    Sint32 step(const Char &c, bool place) {
        const Sint32 start = pen_;
        if (c.kind == CharKind::tab) {
            pen_ = next_tab_stop(pen_, tab_width_of(*text_, text_->runs[c.run]));
            fresh_ = true;
            return start;
        }
        for (Uint32 g = c.first_glyph; g < c.first_glyph + c.glyph_count; ++g) {
            Glyph &glyph = text_->glyphs[g];
            long long at = pen_;
            if (!fresh_) at += glyph.kerning;
            if (place) glyph.x = clamp_pen(at);
            pen_ = clamp_pen(at + glyph.advance);
            fresh_ = false;
        }
        return start;
    }

private:
    VellixText *text_;
    Sint32 pen_ = 0;
    bool fresh_ = true;
};

}  // namespace vellix::detail
