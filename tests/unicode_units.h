// UNICODE texts as lists of code points, both ways, for the tests that
// compare converted text with the units they expect, and surfaces to tell
// whether drawing the one and the other gave the same pixels.
#pragma once

#include "vellix.h"

#include <cstring>
#include <vector>

namespace vtest {

// The code points of a UNICODE text, terminator excluded.
inline std::vector<unsigned> code_points(const Uint16 *text) {
    std::vector<unsigned> out;
    for (const auto *bytes = reinterpret_cast<const unsigned char *>(text); bytes[0] || bytes[1]; bytes += 2) {
        out.push_back(static_cast<unsigned>(bytes[0] << 8 | bytes[1]));
    }
    return out;
}

// A UNICODE text (big-endian units, zero-terminated) of the given code points.
inline std::vector<Uint16> unicode(const std::vector<unsigned> &values) {
    std::vector<Uint16> out(values.size() + 1, 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto *bytes = reinterpret_cast<unsigned char *>(&out[i]);
        bytes[0] = static_cast<unsigned char>(values[i] >> 8);
        bytes[1] = static_cast<unsigned char>(values[i]);
    }
    return out;
}

// A 32-bit software surface without alpha, filled with one colour.  Owned
// by the caller (SDL_FreeSurface).
inline SDL_Surface *filled_surface(int width, int height, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface *surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0x00FF0000, 0x0000FF00,
                                                0x000000FF, 0);
    if (surface) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, r, g, b));
    return surface;
}

// Whether two 32-bit surfaces of one size hold the same pixels.
inline bool same_pixels(const SDL_Surface *a, const SDL_Surface *b) {
    for (int row = 0; row < a->h; ++row) {
        if (std::memcmp(static_cast<const Uint8 *>(a->pixels) + row * a->pitch,
                        static_cast<const Uint8 *>(b->pixels) + row * b->pitch, a->w * 4) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace vtest
