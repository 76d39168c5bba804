// Placeholder until measuring lands.
#include "core/common.h"

extern "C" VELLIX_API int SDL_GetTextSizeUNICODE(const Uint16 *, const FontDesc *, FontDesc *, Sint32 *, Sint32 *, Sint32 *, Sint32 *, Sint32 *, Sint32 *, Sint32 *) { return -1; }
extern "C" VELLIX_API int SDL_GetTextSizeWIDE(const Uint16 *, const FontDesc *, FontDesc *, Sint32 *, Sint32 *, Sint32 *, Sint32 *, Sint32 *, Sint32 *, Sint32 *) { return -1; }
extern "C" VELLIX_API int SDL_GetTextSizeASCII(const char *, const FontDesc *, FontDesc *, Sint32 *, Sint32 *, Sint32 *, Sint32 *, Sint32 *, Sint32 *, Sint32 *) { return -1; }
