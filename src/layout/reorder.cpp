// Reordering: each broken line's shown characters in display order.  A
// shaped line gets the line's part of rule L1 (white space at its end and
// before a tab back to the paragraph's level) and rule L2's order; the
// per-character layout and shaped lines of a left-to-right paragraph whose
// shown characters are all at level 0 stay in logical order, which
// positioning places in one pass.
#include "layout/bidi.h"
#include "layout/prepared_text.h"

namespace vellix::detail {
namespace {

// Whether a shaped line's display order is its logical order.
bool all_left_to_right(const VellixText &text, const Line &line) {
    if (line.right_to_left) return false;
    for (Uint32 k = line.first_char; k < line.shown_end; ++k)
        if (text.chars[k].level != 0) return false;
    return true;
}

// The line's visual slots: its shown characters' levels after rule L1 (in
// logical order) and the characters in display order, from the left.
bool reorder_line(VellixText &text, Line &line, Array<Uint32> &types, Array<Sint32> &order) {
    const Uint32 first = line.first_char;
    const Uint32 count = line.shown_end - first;
    line.first_slot = static_cast<Uint32>(text.visual.size());
    if (count == 0) return true;
    types.clear();
    Uint32 *const type_of = types.append_unset(count);
    Uint8 *const levels = text.visual_levels.append_unset(count);
    Uint32 *const visual = text.visual.append_unset(count);
    if (!type_of || !levels || !visual || !order.reserve(count)) return false;
    const Char *const chars = text.chars.begin() + first;
    for (Uint32 i = 0; i < count; ++i) {
        levels[i] = chars[i].level;
        type_of[i] = bidi_type_of(chars[i].code_point);
    }
    const Uint8 base = line.right_to_left ? 1 : 0;
    bool all_base = true;
    for (Uint32 i = 0; i < count && all_base; ++i) all_base = levels[i] == base;
    if (all_base && base == 0) {
        // Left to right throughout: display order is logical order.
        for (Uint32 i = 0; i < count; ++i) visual[i] = first + i;
        return true;
    }
    if (!reset_line_levels(type_of, static_cast<Sint32>(count), base, levels)) return false;
    Sint32 *const logical = order.begin();
    visual_order(levels, static_cast<Sint32>(count), logical);
    for (Uint32 i = 0; i < count; ++i) visual[i] = first + static_cast<Uint32>(logical[i]);
    return true;
}

}  // namespace

bool reorder_lines(VellixText &text) {
    if (!text.shaped) {
        for (Line &line : text.lines) line.logical = true;
        return true;
    }
    Array<Uint32> types;
    Array<Sint32> order;
    for (Line &line : text.lines) {
        // With every character at level 0 only the levels needn't be read
        // (a text of no characters may still have a right-to-left line).
        line.logical = text.left_to_right ? !line.right_to_left : all_left_to_right(text, line);
        if (!line.logical && !reorder_line(text, line, types, order)) {
            SDL_OutOfMemory();
            return false;
        }
    }
    return true;
}

}  // namespace vellix::detail
