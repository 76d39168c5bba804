// Caret movement for text-input fields: logical steps over grapheme
// clusters, visual steps along a line's display order, word steps over
// UAX #29 word boundaries, and steps to a line's ends and to the lines
// above and below.  Each is a look-up in the placed characters, except
// word steps, which ask ICU's word iterator (kept by the text).
#include "layout/carets.h"
#include "layout/segmentation.h"

#include <unicode/uchar.h>

namespace vellix::detail {
namespace {

Uint32 next_position(const VellixText &text, Uint32 k) {
    const Uint32 n = static_cast<Uint32>(text.chars.size());
    if (k >= n) return n;
    do ++k;
    while (k < n && !text.chars[k].grapheme_start);
    return k;
}

Uint32 previous_position(const VellixText &text, Uint32 k) { return k == 0 ? 0 : grapheme_start_of(text, k - 1); }

// The first caret position at or after character k.
Uint32 position_at_or_after(const VellixText &text, Uint32 k) {
    while (!is_caret_position(text, k)) ++k;
    return k;
}

// Whether caret position k, shown at a point shared with others, is the
// one to stop at when arriving from the right (its cluster lies to the
// left of its caret: right to left) or from the left (to the right).
bool faces(const VellixText &text, Uint32 k, bool from_left) {
    if (k >= text.chars.size()) return !from_left;
    const Char &c = text.chars[k];
    const Line &line = text.lines[c.line];
    if (k >= line.shown_end) return !from_left;  // hidden: nothing of it is shown after its caret
    return ((c.level & 1) == 0) == from_left;
}

// The caret position of line index nearest to its left (or right) edge;
// of several shown there, the one whose cluster lies inside the line.
Uint32 line_edge(const VellixText &text, Uint32 index, bool left) {
    const Line &line = text.lines[index];
    const Uint32 n = static_cast<Uint32>(text.chars.size());
    bool found = false;
    Uint32 best = n;
    Sint32 best_x = 0;
    const auto consider = [&](Uint32 k) {
        const Sint32 x = caret_x(text, k);
        if (!found || (left ? x < best_x : x > best_x)) {
            found = true;
            best = k;
            best_x = x;
        } else if (x == best_x && faces(text, k, left) && !faces(text, best, left)) {
            best = k;
        }
    };
    for (Uint32 k = line.first_char; k < line.end_char; ++k)
        if (text.chars[k].grapheme_start) consider(k);
    if (index + 1 == text.lines.size()) consider(n);
    return best;
}

// One caret position to the right (or left) on screen: the nearest on the
// caret's line whose caret lies beyond this one's; of several shown at one
// point, the one whose cluster lies beyond it.  Past the line's edge, the
// line before or after it in the paragraph's direction, at its edge where
// the move comes in.  At the edge of the text's first or last line the
// caret stays (the text's end may be shown inside the line, after a run of
// the other direction).
Uint32 visual_step(const VellixText &text, Uint32 k, bool right) {
    const Uint32 n = static_cast<Uint32>(text.chars.size());
    const Uint32 index = line_of(text, k);
    const Line &line = text.lines[index];
    const Sint32 from = caret_x(text, k);  // as shown
    bool found = false;
    Uint32 best = k;
    Sint32 best_x = 0;
    const auto consider = [&](Uint32 j) {
        const Sint32 x = caret_x(text, j);
        if (right ? x <= from : x >= from) return;
        if (!found || (right ? x < best_x : x > best_x)) {
            found = true;
            best = j;
            best_x = x;
        } else if (x == best_x && faces(text, j, right) && !faces(text, best, right)) {
            best = j;
        }
    };
    for (Uint32 j = line.first_char; j < line.end_char; ++j)
        if (text.chars[j].grapheme_start) consider(j);
    if (index + 1 == text.lines.size()) consider(n);
    if (found) return best;
    // Right goes forwards in a left-to-right paragraph, backwards in a
    // right-to-left one.
    const bool forwards = right != line.right_to_left;
    if (forwards) return index + 1 < text.lines.size() ? line_edge(text, index + 1, !right) : k;
    return index > 0 ? line_edge(text, index - 1, !right) : k;
}

// The word boundaries of the text's characters as ICU's word iterator
// gives them, walked once from the start: bit i of the set says whether a
// boundary lies before character i (n + 1 bits, both ends set).  Null when
// memory runs out.
Uint32 *walk_word_boundaries(const VellixText &text) {
    const Uint32 n = static_cast<Uint32>(text.chars.size());
    auto *bits = static_cast<Uint32 *>(std::calloc(n / 32 + 1, sizeof(Uint32)));
    if (!bits) return nullptr;
    Segmenter words(text.chars.begin(), n, SegmentKind::word, text.options.language);
    for (Uint32 b = 0;;) {
        bits[b / 32] |= 1u << (b % 32);
        if (b >= n) break;
        b = words.following(b);
    }
    return bits;
}

bool is_word_boundary(const Uint32 *bits, Uint32 i) { return (bits[i / 32] >> (i % 32)) & 1u; }

// The boundary a word step from caret position k reaches: the first one
// past a segment holding a letter or digit.
Uint32 word_step_over(const VellixText &text, const Uint32 *bits, Uint32 k, bool forwards) {
    const Uint32 n = static_cast<Uint32>(text.chars.size());
    Uint32 at = k;
    bool word = false;
    if (forwards) {
        while (at < n) {
            word = word || u_isalnum(static_cast<UChar32>(text.chars[at].code_point));
            ++at;
            if (word && is_word_boundary(bits, at)) break;
        }
    } else {
        while (at > 0) {
            --at;
            word = word || u_isalnum(static_cast<UChar32>(text.chars[at].code_point));
            if (word && is_word_boundary(bits, at)) break;
        }
    }
    return at;
}

// WORD_NEXT: the end of the word the caret is in or of the one after it;
// WORD_PREVIOUS: the start of the word it is in or of the one before.  The
// first word step walks the text's word boundaries with ICU and the text
// keeps them, so that a step costs only the characters it passes; should
// memory for them run out, the step stays where it is.
Uint32 word_step(const VellixText &text, Uint32 k, bool forwards) {
    if (!text.word_boundaries) text.word_boundaries = walk_word_boundaries(text);
    if (!text.word_boundaries) return k;
    const Uint32 found = word_step_over(text, text.word_boundaries, k, forwards);
    // Word boundaries fall on grapheme cluster boundaries; should one not,
    // the step still goes on.
    return forwards ? position_at_or_after(text, found) : grapheme_start_of(text, found);
}

Uint32 line_end_of(const VellixText &text, Uint32 index) {
    const Line &line = text.lines[index];
    const Uint32 n = static_cast<Uint32>(text.chars.size());
    if (line.end_char > line.first_char && text.chars[line.end_char - 1].kind == CharKind::line_end) {
        return grapheme_start_of(text, line.end_char - 1);
    }
    if (index + 1 == text.lines.size() || line.end_char >= n) return n;
    // A wrapped line: its end is the next line's start, whose caret is
    // shown there; the caret before its last cluster (a hanging space, as
    // a rule) is the last shown on it.
    if (line.end_char == line.first_char) return position_at_or_after(text, line.first_char);
    return grapheme_start_of(text, line.end_char - 1);
}

Uint32 vertical_step(const VellixText &text, Uint32 k, bool down) {
    const Uint32 index = line_of(text, k);
    if (down ? index + 1 >= text.lines.size() : index == 0) return down ? static_cast<Uint32>(text.chars.size()) : 0;
    return nearest_on_line(text, down ? index + 1 : index - 1, caret_x(text, k));
}

// The caret position a move reaches from caret position k, in *to; false
// for an unknown move.
bool move_from(const VellixText &text, Uint32 k, int move, Uint32 *to) {
    switch (move) {
    case VELLIX_CARET_PREVIOUS: *to = previous_position(text, k); return true;
    case VELLIX_CARET_NEXT: *to = next_position(text, k); return true;
    case VELLIX_CARET_LEFT: *to = visual_step(text, k, false); return true;
    case VELLIX_CARET_RIGHT: *to = visual_step(text, k, true); return true;
    case VELLIX_CARET_WORD_PREVIOUS: *to = word_step(text, k, false); return true;
    case VELLIX_CARET_WORD_NEXT: *to = word_step(text, k, true); return true;
    case VELLIX_CARET_LINE_START: *to = position_at_or_after(text, text.lines[line_of(text, k)].first_char); return true;
    case VELLIX_CARET_LINE_END: *to = line_end_of(text, line_of(text, k)); return true;
    case VELLIX_CARET_UP: *to = vertical_step(text, k, false); return true;
    case VELLIX_CARET_DOWN: *to = vertical_step(text, k, true); return true;
    default: return false;
    }
}

}  // namespace
}  // namespace vellix::detail

using namespace vellix::detail;

extern "C" VELLIX_API Sint32 VellixTextMoveCaret(const VellixText *text, Sint32 offset, int move) {
    if (!usable(text) || !check_offset(*text, offset, "VellixTextMoveCaret")) return -1;
    Uint32 to = 0;
    if (!move_from(*text, snap_offset(*text, offset), move, &to)) {
        SDL_SetError("VellixTextMoveCaret: unknown move %d", move);
        return -1;
    }
    return offset_of(*text, to);
}
