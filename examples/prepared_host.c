/* A libvellix host with a prepared text: lay a tagged paragraph out once in a
 * 300-pixel box, ask for its size, draw it, and make a label surface. */
#include <stdio.h>
#include <string.h>

#include "vellix.h"

int main(int argc, char **argv) {
    const char *font = argc > 1 ? argv[1] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    SDL_Surface *screen, *label;
    VellixTextOptions options;
    VellixText *text;
    FontDesc desc;
    Sint32 width, height;
    int status;

    if (SDL_InitFreeType() != 0) {
        printf("can't start: %s\n", SDL_GetError());
        return 1;
    }
    memset(&desc, 0, sizeof desc);
    desc.r = desc.g = desc.b = 255;
    desc.alpha = 255;
    desc.size = 16;
    strncpy(desc.name, font, sizeof desc.name - 1);

    memset(&options, 0, sizeof options); /* every option off: no wrapping, left-aligned */
    options.wrap_width = 300;            /* pixels */
    text = VellixTextFromMarkup(
        "{b}Mira:{/} The ferry leaves at {#ffd25a}dawn{/}, and the "
        "harbour master won't wait. Bring the {i}brass key{/}.",
        &desc, NULL, &options);
    if (text == NULL) {
        printf("can't lay it out: %s\n", SDL_GetError());
        SDL_DoneFreeType();
        return 1;
    }

    screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    status = screen != NULL ? 0 : -1;
    /* The box: wrap_width wide, as tall as its lines. */
    if (status == 0) status = VellixTextGetSize(text, &width, &height);
    /* (x, y) is the top-left corner of the box, not a baseline. */
    if (status == 0) status = VellixTextDraw(screen, 20, 20, text);
    /* A label: the text alone on a transparent ARGB surface, to blit. */
    label = status == 0 ? VellixTextToSurface(text) : NULL;
    if (label != NULL)
        printf("%d lines in %dx%d px, label %dx%d\n", VellixTextGetLineCount(text), (int)width,
               (int)height, label->w, label->h);
    else
        status = -1;

    SDL_FreeSurface(label);
    SDL_FreeSurface(screen);
    VellixTextFree(text);
    if (SDL_DoneFreeType() != 0) status = -1;
    return status == 0 ? 0 : 1;
}
