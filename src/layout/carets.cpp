// Caret positions: offsets snapped to grapheme cluster boundaries, their
// carets, and the nearest caret position to a point on a line.
#include "layout/carets.h"

namespace vellix::detail {

bool check_offset(const VellixText &text, Sint32 offset, const char *call) {
    if (offset >= 0 && offset <= text.source_length) return true;
    SDL_SetError("%s: offset %d outside 0 to %d", call, static_cast<int>(offset), static_cast<int>(text.source_length));
    return false;
}

Uint32 snap_offset(const VellixText &text, Sint32 offset) {
    // The first character starting at or after offset...
    std::size_t low = 0, high = text.chars.size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (text.chars[mid].offset < offset) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    // ...unless offset lies inside the character before it.  Between two
    // characters (in a tag) it is the boundary before the next one.
    if (low > 0) {
        const Char &before = text.chars[low - 1];
        if (offset < before.offset + before.length) --low;
    }
    return grapheme_start_of(text, static_cast<Uint32>(low));
}

Sint32 caret_pen(const VellixText &text, Uint32 k) {
    if (k < text.chars.size()) return text.chars[k].x;
    // The text's end comes after any white space hanging on the last line.
    return text.lines.back().after_caret;
}

Sint32 caret_x(const VellixText &text, Uint32 k) {
    const Line &line = text.lines[line_of(text, k)];
    long long at = static_cast<long long>(line.x) + caret_pen(text, k);
    if (at > text.width) at = text.width;
    if (at < 0) at = 0;
    return static_cast<Sint32>(at);
}

Uint32 line_at(const VellixText &text, Sint32 y) {
    // Lines stack from the top; the line spacing between two belongs to
    // the line above.
    std::size_t low = 0, high = text.lines.size();
    while (high - low > 1) {
        const std::size_t mid = low + (high - low) / 2;
        if (text.lines[mid].y <= y) {
            low = mid;
        } else {
            high = mid;
        }
    }
    return static_cast<Uint32>(low);
}

Uint32 nearest_on_line(const VellixText &text, Uint32 index, Sint32 x) {
    const Line &line = text.lines[index];
    // The caret positions of the line: before each of its grapheme
    // clusters up to the shown characters' end, and that end, which belongs
    // to the character after them (a line end, a hanging space, the next
    // line's first, or the text's end); then those of the hanging spaces
    // and the line end after it, so that each of their carets is found
    // where it is shown, and on the last line the text's end after them.
    // A truncated line's cut characters all share the caret of its end.
    // Positions are taken as VellixTextGetCaret reports them, within the
    // box, so that a caret past the edge of a line wider than the wrap
    // width is found where it is shown.
    Uint32 best = 0;
    bool found = false;
    long long best_distance = 0;
    const auto consider = [&](Uint32 k, long long at) {
        if (at > text.width) at = text.width;
        if (at < 0) at = 0;
        const long long distance = at > x ? at - x : x - at;
        if (!found || distance < best_distance) {
            best = k;
            best_distance = distance;
            found = true;
        }
    };
    const Char *const chars = text.chars.begin();
    const long long left = line.x;
    for (Uint32 k = line.first_char; k < line.shown_end; ++k)
        if (chars[k].grapheme_start) consider(k, left + chars[k].x);
    consider(grapheme_start_of(text, line.shown_end), left + line.end_caret);
    if (!line.ellipsis) {
        for (Uint32 k = line.shown_end + 1; k < line.end_char; ++k)
            if (chars[k].grapheme_start) consider(k, left + chars[k].x);
        const Uint32 n = static_cast<Uint32>(text.chars.size());
        if (index + 1 == text.lines.size() && line.shown_end < n) consider(n, left + line.after_caret);
    }
    return best;
}

}  // namespace vellix::detail
