// Starts the library, opens DejaVu Sans through the load filter and prints
// the version and the face it opened.
#include "vellix.h"

#include <cstdio>

int main(int argc, char **argv) {
    const char *path = argc > 1 ? argv[1] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (SDL_InitFreeType() != 0) {
        std::printf("start-up failed: %s\n", SDL_GetError());
        return 1;
    }
    std::printf("libvellix %s\n", VellixGetVersion());
    FT_Face face = VellixFaceLoad(VellixLoad_Filter(path), 0);
    if (!face) {
        std::printf("can't open %s: %s\n", path, SDL_GetError());
        SDL_DoneFreeType();
        return 1;
    }
    std::printf("opened %s: %s %s, %ld glyphs\n", path, face->family_name, face->style_name,
                face->num_glyphs);
    FT_Done_Face(face);
    return SDL_DoneFreeType() == 0 ? 0 : 1;
}
