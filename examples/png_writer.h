// Writes an SDL surface of any pixel format as an 8-bit RGB PNG file.
#pragma once

#include "SDL.h"

namespace showcase {

// Returns true when the whole file was written; on failure prints why on
// standard error and leaves no partial file behind.
bool write_png(const SDL_Surface *surface, const char *path);

}  // namespace showcase
