// A prepared text's passes written out as plain text, one section per pass
// in the order they run: the characters and runs itemizing gave, the
// glyphs shaping gave, the lines breaking cut, the display order
// reordering gave each line, where positioning put the
// characters, glyphs and lines, and the draw list.  The tests keep dumps of
// worked texts as golden files, so that a change to one pass shows in
// review as a change to that pass's section.
#pragma once

#include "layout/prepared_text.h"

namespace vellix::detail {

// Appends the dump of text to out, as lines of text (no terminator).
// Faces appear by the file part of their font name, so that dumps don't
// depend on where the fonts are installed.
void dump_layout(const VellixText &text, Array<char> &out);

}  // namespace vellix::detail
