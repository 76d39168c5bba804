/* A minimal libvellix host: start, describe a font, draw, measure, stop. */
#include <stdio.h>
#include <string.h>

#include "vellix.h"

int main(int argc, char **argv) {
    const char *font = argc > 1 ? argv[1] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    SDL_Surface *surface;
    FontDesc desc;
    Sint32 width, ascent, descent;
    int status;

    if (SDL_InitFreeType() != 0) {
        printf("can't start: %s\n", SDL_GetError());
        return 1;
    }

    /* Zero the whole record first: every byte of name is part of the font key. */
    memset(&desc, 0, sizeof desc);
    desc.r = 255;
    desc.g = 200;
    desc.b = 64;      /* colour */
    desc.alpha = 255; /* opaque */
    desc.size = 24;   /* em size in pixels */
    strncpy(desc.name, font, sizeof desc.name - 1);

    surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 48, 32,
                                   0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    if (surface == NULL) {
        printf("can't create a surface: %s\n", SDL_GetError());
        SDL_DoneFreeType();
        return 1;
    }

    /* Pen at column 10, baseline at row 34; no destination description. */
    status = SDL_RenderTextASCII(surface, 10, 34, "Hello, surface!", &desc, NULL);
    if (status == 0)
        status = SDL_GetTextSizeASCII("Hello, surface!", &desc, NULL, &width,
                                      NULL, NULL, NULL, NULL, &ascent, &descent);
    if (status == 0)
        printf("drew %d px wide, %d px above and %d px below the baseline\n",
               (int)width, (int)ascent, (int)-descent);

    SDL_FreeSurface(surface);
    if (SDL_DoneFreeType() != 0)
        status = -1;
    return status == 0 ? 0 : 1;
}
