// Placeholder until UTF-8 text lands.
#include "core/common.h"

extern "C" VELLIX_API int SDL_GetTextSizeUTF8(const char *, const FontDesc *, FontDesc *, Sint32 *, Sint32 *, Sint32 *, Sint32 *, Sint32 *, Sint32 *, Sint32 *) { return -1; }
extern "C" VELLIX_API int SDL_RenderTextUTF8(SDL_Surface *, int, int, const char *, const FontDesc *, FontDesc *) { return -1; }
