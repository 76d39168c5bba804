/* A libvellix text-input field: a click puts the caret at the nearest
 * offset, arrow keys and Ctrl+arrows move it, Shift extends a selection,
 * and the selection is drawn as rectangles behind the text. */
#include <stdio.h>
#include <string.h>

#include "vellix.h"

int main(int argc, char **argv) {
    const char *font = argc > 1 ? argv[1] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    /* "Name: " and an Arabic name: the field mixes directions. */
    const char *field = "Name: \xd8\xb3\xd9\x84\xd9\x85\xd9\x89 and friends";
    VellixTextRect rects[8];
    FontDesc desc;
    VellixText *text;
    Sint32 caret, anchor, x, y, height;
    int count;

    if (SDL_InitFreeType() != 0) {
        printf("can't start: %s\n", SDL_GetError());
        return 1;
    }
    memset(&desc, 0, sizeof desc);
    desc.r = desc.g = desc.b = desc.alpha = 255;
    desc.size = 16;
    strncpy(desc.name, font, sizeof desc.name - 1);
    text = VellixTextFromUTF8(field, &desc, NULL, NULL);
    if (text == NULL) {
        printf("can't lay it out: %s\n", SDL_GetError());
        SDL_DoneFreeType();
        return 1;
    }

    /* A click anywhere, even past the end or below the field, gives an offset. */
    caret = VellixTextHitTest(text, 1000, 5);
    /* Ctrl+Left twice: to the start of "friends", then of "and". */
    caret = VellixTextMoveCaret(text, caret, VELLIX_CARET_WORD_PREVIOUS);
    caret = VellixTextMoveCaret(text, caret, VELLIX_CARET_WORD_PREVIOUS);
    /* Shift+Left three times, on screen: over the space, then into the
     * right-to-left name from its right end. */
    anchor = caret;
    for (int i = 0; i < 3; ++i) caret = VellixTextMoveCaret(text, caret, VELLIX_CARET_LEFT);
    /* The selection holds the bytes between the two offsets: the space and
     * the name's last two letters, which lie apart on screen (the name
     * reads from the right), so two rectangles to fill behind the text. */
    count = VellixTextGetSelection(text, anchor, caret, rects, 8);
    VellixTextGetCaret(text, caret, &x, &y, &height);
    printf("caret at byte %d (x %d), %d selection rectangles\n", (int)caret, (int)x, count);
    /* Backspace: delete those bytes from the host's copy, make the text
     * again, and put the caret at the smaller offset. */

    VellixTextFree(text);
    return SDL_DoneFreeType() == 0 && count > 0 ? 0 : 1;
}
