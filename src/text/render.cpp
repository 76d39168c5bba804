// Placeholder until drawing lands.
#include "core/common.h"

extern "C" VELLIX_API int SDL_RenderTextUNICODE(SDL_Surface *, int, int, const Uint16 *, const FontDesc *, FontDesc *) { return -1; }
extern "C" VELLIX_API int SDL_RenderTextWIDE(SDL_Surface *, int, int, const Uint16 *, const FontDesc *, FontDesc *) { return -1; }
extern "C" VELLIX_API int SDL_RenderTextASCII(SDL_Surface *, int, int, const char *, const FontDesc *, FontDesc *) { return -1; }
