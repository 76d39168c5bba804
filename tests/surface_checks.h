// Surfaces for tests that only need to know whether drawing stayed inside
// the clip rectangle: a patterned surface and a copy of its pixels.
#pragma once

#include "vellix.h"

#include <cstring>
#include <vector>

namespace vtest {

// A 32-bit software surface whose every byte differs from its neighbours,
// so that any pixel written shows.  Owned by the caller (SDL_FreeSurface).
inline SDL_Surface *patterned_surface(int width, int height) {
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    if (!s) return nullptr;
    auto *p = static_cast<Uint8 *>(s->pixels);
    for (int i = 0; i < s->pitch * s->h; ++i) p[i] = static_cast<Uint8>(i * 7 + 3);
    return s;
}

inline std::vector<Uint8> pixels_of(const SDL_Surface *s) {
    const auto *p = static_cast<const Uint8 *>(s->pixels);
    return std::vector<Uint8>(p, p + s->pitch * s->h);
}

// Whether every pixel of s outside its clip rectangle still holds what
// before (pixels_of the same surface) held.
inline bool same_outside_clip(const SDL_Surface *s, const std::vector<Uint8> &before) {
    const SDL_Rect &c = s->clip_rect;
    const auto *p = static_cast<const Uint8 *>(s->pixels);
    const int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            if (y >= c.y && y < c.y + c.h && x >= c.x && x < c.x + c.w) continue;
            if (std::memcmp(p + y * s->pitch + bpp * x, before.data() + y * s->pitch + bpp * x, bpp) != 0)
                return false;
        }
    return true;
}

}  // namespace vtest
