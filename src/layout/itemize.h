// Itemizing: the first pass of prepared text (see prepared_text.h).
#pragma once

#include "layout/prepared_text.h"
#include "text/text_walk.h"

namespace vellix::detail {

// Walks source with walk, appending one Char per character (tags left out)
// and the Runs, and sets the text's end face and run; glyphs are left to
// the shapers.  Returns 0; -1 when
// neither the font in force nor the default can be opened (the walk has
// printed its message; the caller abandons the walk); -2 when memory ran
// out (SDL's error set; the caller discards the walk).
int itemize(VellixText &text, const WalkSource &source, TextWalk &walk);

}  // namespace vellix::detail
