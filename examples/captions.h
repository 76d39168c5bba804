// What the prepared-text sections share: their captions, the note they
// leave where a text couldn't be made, and the dialogue they lay out.
#pragma once

#include "page.h"
#include "tagged_text.h"

#include <SDL.h>

#include <cstdio>

namespace showcase {

// A line of dialogue in markup: a speaker, colours, italic and underline.
constexpr const char *kDialogue =
    "{b}{#7abeff}Mira:{/}{/} The ferry leaves at {#ffd25a}dawn{/}, and the harbour master "
    "won't wait for anyone. Bring the {i}brass key{/}, the chart of the strait and "
    "{u}no more than one bag{/}: we travel light.";

// A small muted caption whose baseline is y.
inline void note(Page &page, const Fonts &fonts, int x, int y, const char *text) {
    page.draw(x, y, TaggedText().text(text), page.desc(fonts.sans, 12, kMuted));
}

// Says on the page that a prepared text couldn't be made, and why.
inline void unavailable(Page &page, const Fonts &fonts, int x, int top) {
    char why[256];
    std::snprintf(why, sizeof why, "(no prepared text: %s)", SDL_GetError());
    note(page, fonts, x, top + 14, why);
}

}  // namespace showcase
