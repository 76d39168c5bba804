// Caret positions of a prepared text, shared by the queries that take or
// give offsets (carets, hit tests, caret moves, selections).
//
// A caret position is a grapheme cluster boundary, named by a character
// index k from 0 to the character count: the boundary before character k
// (which starts a grapheme cluster), or the text's end.  Offsets in the
// source map onto these: an offset inside a UTF-8 sequence, a surrogate
// pair, a tag or markup element, or a grapheme cluster counts as the
// boundary before it, and a boundary is given back as the offset of its
// character (never inside a tag), the text's start as 0.
#pragma once

#include "layout/prepared_text.h"

namespace vellix::detail {

// Whether offset lies within the source (0 to its length); sets SDL's
// error, naming the call, when not.
bool check_offset(const VellixText &text, Sint32 offset, const char *call);

// The caret position that offset (within the source) counts as.
Uint32 snap_offset(const VellixText &text, Sint32 offset);

// The offset of caret position k: the text's start and end are 0 and the
// length, whatever tags lie before the first character or after the last.
inline Sint32 offset_of(const VellixText &text, Uint32 k) {
    if (k == 0) return 0;
    return k < text.chars.size() ? text.chars[k].offset : text.source_length;
}

// Whether k is a caret position.
inline bool is_caret_position(const VellixText &text, Uint32 k) {
    return k >= text.chars.size() || text.chars[k].grapheme_start;
}

// The caret position at or before character k.
inline Uint32 grapheme_start_of(const VellixText &text, Uint32 k) {
    while (k > 0 && k < text.chars.size() && !text.chars[k].grapheme_start) --k;
    return k;
}

// The line caret position k is shown on.
inline Uint32 line_of(const VellixText &text, Uint32 k) {
    return k < text.chars.size() ? text.chars[k].line : static_cast<Uint32>(text.lines.size() - 1);
}

// The x of caret position k relative to its line's left edge, before it is
// held to the box.
Sint32 caret_pen(const VellixText &text, Uint32 k);

// The x of caret position k relative to the text's left edge, held to the
// box (0 to the width), as VellixTextGetCaret() reports it.
Sint32 caret_x(const VellixText &text, Uint32 k);

// The caret position on line index nearest to x (relative to the text's
// left edge); ties go to the first found.
Uint32 nearest_on_line(const VellixText &text, Uint32 index, Sint32 x);

// The line whose rows hold y, held to the lines (above the text: the
// first; below it: the last).
Uint32 line_at(const VellixText &text, Sint32 y);

}  // namespace vellix::detail
