// Selection rectangles: the selected grapheme clusters' extents on each
// line, merged where they touch on screen.
#include "layout/carets.h"

#include <algorithm>

namespace vellix::detail {
namespace {

struct Span {
    Sint32 from, to;  // pixels from the text's left edge, within the box
};

// The cluster HarfBuzz (or the per-character layout) gave character k:
// its first character and the span of its glyphs' pens, from the line's
// left edge.  False for a character without glyphs.
bool cluster_extent(const VellixText &text, Uint32 k, Uint32 *first, Sint32 *from, Sint32 *to) {
    while (k > 0 && text.chars[k].continues) --k;
    const Char &c = text.chars[k];
    *first = k;
    if (c.glyph_count == 0) return false;
    Sint32 low = text.glyphs[c.first_glyph].pen, high = text.glyphs[c.first_glyph].pen_end;
    for (Uint32 g = c.first_glyph; g < c.first_glyph + c.glyph_count; ++g) {
        low = std::min({low, text.glyphs[g].pen, text.glyphs[g].pen_end});
        high = std::max({high, text.glyphs[g].pen, text.glyphs[g].pen_end});
    }
    *from = low;
    *to = high;
    return true;
}

// The extent on screen of the grapheme cluster at caret position k of
// line, from the line's left edge: from its caret to its other edge.
void grapheme_extent(const VellixText &text, const Line &line, Uint32 k, Sint32 *from, Sint32 *to) {
    const Char &c = text.chars[k];
    Uint32 next = k + 1;
    while (next < line.end_char && !text.chars[next].grapheme_start) ++next;
    Sint32 a = c.x, b = c.x;
    if (c.kind == CharKind::line_end || (line.ellipsis && k >= line.shown_end)) {
        // Takes no room.
    } else if (k >= line.shown_end) {
        // Hanging white space: up to the caret after it.
        b = next < line.end_char ? text.chars[next].x : line.after_caret;
    } else {
        Uint32 first = k;
        Sint32 low = 0, high = 0;
        if (cluster_extent(text, k, &first, &low, &high)) {
            const bool rtl = (text.chars[first].level & 1) != 0;
            a = low;
            b = high;
            // A grapheme cluster inside a larger one (a ligature) holds its
            // part, from its caret to the next one's or to the cluster's end.
            bool inside = first != k;
            Uint32 end = first + 1;
            for (; end < line.shown_end && text.chars[end].continues; ++end) inside = inside || text.chars[end].grapheme_start;
            if (inside) {
                a = c.x;
                b = next < end ? text.chars[next].x : rtl ? low
                                                          : high;
            } else {
                // A grapheme cluster of several shaped clusters (a ZWJ
                // sequence the font has no glyph for) holds them all.
                for (Uint32 j = end; j < next && j < line.shown_end; ++j) {
                    Uint32 start = j;
                    Sint32 from_j = 0, to_j = 0;
                    if (text.chars[j].continues || !cluster_extent(text, j, &start, &from_j, &to_j)) continue;
                    a = std::min(a, from_j);
                    b = std::max(b, to_j);
                }
            }
        } else if (c.kind == CharKind::tab) {
            b = next < line.shown_end ? text.chars[next].x : line.end_caret;
        }
    }
    // The caret itself is always inside (kerning may move a glyph off it).
    *from = std::min({a, b, c.x});
    *to = std::max({a, b, c.x});
}

Sint32 held(const VellixText &text, const Line &line, Sint32 x) {
    const long long at = static_cast<long long>(line.x) + x;
    return static_cast<Sint32>(at < 0 ? 0 : at > text.width ? text.width
                                                            : at);
}

}  // namespace
}  // namespace vellix::detail

using namespace vellix::detail;

extern "C" VELLIX_API int VellixTextGetSelection(const VellixText *text, Sint32 start, Sint32 end,
                                                 VellixTextRect *rects, int max_rects) {
    if (!usable(text) || !check_offset(*text, start, "VellixTextGetSelection") ||
        !check_offset(*text, end, "VellixTextGetSelection")) {
        return -1;
    }
    if (max_rects < 0 || (max_rects > 0 && !rects)) {
        SDL_SetError("VellixTextGetSelection: %d rectangles at %p", max_rects, static_cast<void *>(rects));
        return -1;
    }
    Uint32 from = snap_offset(*text, start), to = snap_offset(*text, end);
    if (from > to) std::swap(from, to);
    if (from == to) return 0;
    Array<Span> spans;
    long long count = 0;
    for (Uint32 index = line_of(*text, from); index <= line_of(*text, to - 1); ++index) {
        const Line &line = text->lines[index];
        spans.clear();
        const Uint32 first = std::max(from, line.first_char), stop = std::min(to, line.end_char);
        if (!spans.reserve(stop > first ? stop - first : 0)) {
            SDL_OutOfMemory();
            return -1;
        }
        for (Uint32 k = first; k < stop; ++k) {
            if (!text->chars[k].grapheme_start) continue;
            Sint32 a = 0, b = 0;
            grapheme_extent(*text, line, k, &a, &b);
            spans.push(Span{held(*text, line, a), held(*text, line, b)});
        }
        // In visual order, those that touch or overlap merged.
        std::sort(spans.begin(), spans.end(), [](const Span &p, const Span &q) { return p.from < q.from; });
        for (std::size_t i = 0; i < spans.size();) {
            Span merged = spans[i];
            for (++i; i < spans.size() && spans[i].from <= merged.to; ++i) merged.to = std::max(merged.to, spans[i].to);
            if (count < max_rects) {
                rects[count] = VellixTextRect{merged.from, line.y, merged.to - merged.from, line.height};
            }
            ++count;
        }
    }
    return count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(count);
}
