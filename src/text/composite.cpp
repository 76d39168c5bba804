// Placeholder until compositing lands.
#include "core/common.h"

extern "C" {
VELLIX_API SDL_Surface *VellixCharSurface = nullptr;
}
extern "C" VELLIX_API int VellixBlitFTBitmap(SDL_Surface *, const FT_Bitmap *, int, int, const FontDesc *) { return -1; }
