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
              spans_(text.draw_spans.size()),
              span_(end ? spans_ : 0),
              op_(end ? text.draw.size() : 0) {
            if (!end) settle();
        }

        DrawOp operator*() const {
            if (!glyph_) return text_->draw[op_];
            DrawOp op;
            write_glyph(op, left_, baseline_, *glyph_, *glyph_->entry);
            return op;
        }
        Iterator &operator++() {
            if (glyph_) {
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
        // Moves on to the next glyph of a span that draws, or else to the
        // next kept draw; glyph_ is null outside a span.
        void settle() {
            for (;;) {
                if (glyph_) {
                    while (glyph_ < span_end_ && !glyph_->composite) ++glyph_;
                    if (glyph_ < span_end_) return;
                    glyph_ = nullptr;
                    ++span_;
                }
                if (span_ >= spans_ || text_->draw_spans[span_].before > op_) return;
                const DrawSpan &span = text_->draw_spans[span_];
                const Line &line = text_->lines[span.line];
                left_ = line.x;
                baseline_ = static_cast<long long>(line.y) + line.baseline;
                glyph_ = text_->glyphs.begin() + span.first_glyph;
                span_end_ = text_->glyphs.begin() + span.end_glyph;
            }
        }

        const VellixText *text_;
        std::size_t spans_;
        std::size_t span_;
        std::size_t op_;
        const Glyph *glyph_ = nullptr;  // in a span: its next glyph that draws
        const Glyph *span_end_ = nullptr;
        long long left_ = 0, baseline_ = 0;
    };

    Iterator begin() const { return Iterator(text_, false); }
    Iterator end() const { return Iterator(text_, true); }

private:
    const VellixText &text_;
};

}  // namespace vellix::detail
