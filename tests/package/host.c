/* A host built from the Debian packages alone: against libvellix-dev through
 * pkg-config, and run with nothing but libvellix1's library.  It checks that
 * the library it runs with is the version of the header it was built with,
 * calls one call of 1.1 (VellixDisarmUTF8) and draws a line of text.
 *   host FONT */
#include <stdio.h>
#include <string.h>

#include "vellix.h"

int main(int argc, char **argv) {
    char expected[16];
    char text[] = "packaged\bhost";
    SDL_Surface *surface;
    FontDesc desc;
    int removed, x, y, inked = 0;

    if (argc != 2) {
        printf("usage: host FONT\n");
        return 2;
    }
    (void)snprintf(expected, sizeof expected, "%d.%d.%d", VELLIX_MAJOR_VERSION,
                   VELLIX_MINOR_VERSION, VELLIX_PATCHLEVEL);
    if (strcmp(VellixGetVersion(), expected) != 0) {
        printf("runs with libvellix %s, built for %s\n", VellixGetVersion(), expected);
        return 1;
    }
    removed = VellixDisarmUTF8(text);
    if (removed != 1 || strcmp(text, "packagedhost") != 0) {
        printf("VellixDisarmUTF8 removed %d, left \"%s\"\n", removed, text);
        return 1;
    }

    if (SDL_InitFreeType() != 0) {
        printf("can't start: %s\n", SDL_GetError());
        return 1;
    }
    memset(&desc, 0, sizeof desc);
    desc.r = desc.g = desc.b = 255;
    desc.alpha = 255;
    desc.size = 20;
    strncpy(desc.name, argv[1], sizeof desc.name - 1);
    surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 200, 32, 32, 0x00FF0000, 0x0000FF00,
                                   0x000000FF, 0);
    if (surface == NULL || SDL_RenderTextUTF8(surface, 4, 24, text, &desc, NULL) != 0) {
        printf("can't draw: %s\n", SDL_GetError());
        return 1;
    }
    for (y = 0; y < surface->h; ++y) {
        const Uint32 *row = (const Uint32 *)((const Uint8 *)surface->pixels + y * surface->pitch);
        for (x = 0; x < surface->w; ++x) inked += row[x] != 0;
    }
    SDL_FreeSurface(surface);
    if (SDL_DoneFreeType() != 0 || inked == 0) {
        printf("drew %d pixels\n", inked);
        return 1;
    }
    printf("libvellix %s from the packages: drew \"%s\", %d pixels inked\n", VellixGetVersion(),
           text, inked);
    return 0;
}
