/* A host program built against an installed libvellix: starts the library,
 * opens the font named on the command line through the load filter, prints
 * the version and the face, and shuts the library down. */
#include <vellix.h>

#include <stdio.h>

int main(int argc, char **argv) {
    const char *path = argc > 1 ? argv[1] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const SDL_version *version;
    FT_Face face;

    if (SDL_InitFreeType() != 0) {
        printf("start-up failed: %s\n", SDL_GetError());
        return 1;
    }
    version = FreeType_Linked_Version();
    printf("libvellix %s (%d.%d.%d)\n", VellixGetVersion(), version->major, version->minor,
           version->patch);

    face = VellixFaceLoad(VellixLoad_Filter(path), 0);
    if (!face) {
        printf("can't open %s: %s\n", path, SDL_GetError());
        SDL_DoneFreeType();
        return 1;
    }
    printf("face: %s %s\n", face->family_name, face->style_name);
    FT_Done_Face(face);

    if (SDL_DoneFreeType() != 0) {
        printf("shut-down failed: %s\n", SDL_GetError());
        return 1;
    }
    return 0;
}
