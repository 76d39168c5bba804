// The showcase's sections on prepared text, each drawn below the page's
// cursor and moving it on.
#pragma once

#include "page.h"

namespace showcase {

// Wrapping, alignment, truncation, tab stops, a label surface and carets.
void laid_out_text(Page &page, const Fonts &fonts);

// A text-input field (caret, selection, word steps), a table on right and
// decimal tab stops, and one text re-wrapped to three widths and boxed.
void ui_text_layer(Page &page, const Fonts &fonts);

// Arabic, Hebrew, Devanagari, Thai, Latin with ligatures, mixed directions
// and CJK through the fallback chain, each with its font and package.
void scripts_of_the_world(Page &page, const Fonts &fonts);

// Outline, shadow, opacity, recolouring and strikethrough at draw time.
void effects(Page &page, const Fonts &fonts);

}  // namespace showcase
