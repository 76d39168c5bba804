// The draw list read in order: the draws a text keeps (bars, ellipses and
// glyphs drawn one by one) with its spans of glyphs drawn as placed in
// between, each glyph of a span given as the draw positioning would have
// written for it.  A span costs its text no record per glyph.
#pragma once

#include "layout/line_pen.h"

namespace vellix::detail {

// The draw of glyph g with the bitmap of entry, its origin at
// (left + g.x, baseline - glyph_rise(g)).
inline __attribute__((always_inline)) void write_glyph(DrawOp &op, long long left, long long baseline, const Glyph &g,
                                                       const GlyphCacheEntry &entry) {
    op.bitmap = &entry.bitmap;
    op.x = clamp_pen(left + g.x + entry.left);
    op.y = clamp_pen(baseline - glyph_rise(g) - entry.top);
    op.run = g.run;
    op.w = op.h = 0;
}

// for (const DrawOp &op : DrawList(text)) goes over every draw in order.
class DrawList {
public:
    explicit DrawList(const VellixText &text) : text_(text) {}

    class Iterator {
    public:
        Iterator(const VellixText &text, bool end)
            : text_(&text),
              spans_(static_cast<Uint32>(text.draw_spans.size())),
              span_(end ? spans_ : 0),
              op_(end ? text.draw.size() : 0) {
            if (end) return;
            if (span_ < spans_) glyph_ = text.draw_spans[span_].first_glyph;
            settle();
        }

        DrawOp operator*() const {
            if (!in_span()) return text_->draw[op_];
            const DrawSpan &span = text_->draw_spans[span_];
            const Line &line = text_->lines[span.line];
            const Glyph &g = text_->glyphs[glyph_];
            DrawOp op;
            write_glyph(op, line.x, static_cast<long long>(line.y) + line.baseline, g, *g.entry);
            return op;
        }
        Iterator &operator++() {
            if (in_span()) {
                ++glyph_;
            } else {
                ++op_;
            }
            settle();
            return *this;
        }
        bool operator!=(const Iterator &other) const {
            return span_ != other.span_ || op_ != other.op_ || glyph_ != other.glyph_;
        }

    private:
        bool in_span() const { return span_ < spans_ && text_->draw_spans[span_].before <= op_; }

        // Moves on to the next glyph that draws, or the next kept draw.
        void settle() {
            while (in_span()) {
                const DrawSpan &span = text_->draw_spans[span_];
                if (glyph_ < span.end_glyph) {
                    if (text_->glyphs[glyph_].composite) return;
                    ++glyph_;
                    continue;
                }
                ++span_;
                glyph_ = span_ < spans_ ? text_->draw_spans[span_].first_glyph : 0;
            }
        }

        const VellixText *text_;
        Uint32 spans_;
        Uint32 span_;
        std::size_t op_;
        Uint32 glyph_ = 0;
    };

    Iterator begin() const { return Iterator(text_, false); }
    Iterator end() const { return Iterator(text_, true); }

private:
    const VellixText &text_;
};

}  // namespace vellix::detail
