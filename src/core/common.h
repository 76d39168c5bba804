// Included first by every source of the library: the public header, the
// layout the C interface promises, and the namespace internal code lives in.
#pragma once

#include "vellix.h"

#include <cstddef>
#include <cstdint>

// Public records are plain C; pin the layouts hosts compile against.
static_assert(sizeof(Uint8) == 1 && sizeof(Uint16) == 2 && sizeof(Sint32) == 4 && sizeof(Uint32) == 4,
              "SDL fixed-width types");
static_assert(sizeof(FontKey) == 8200, "a font key is 8200 bytes");
static_assert(offsetof(FontDesc, alpha) == 4, "FontDesc layout");
static_assert(offsetof(FontDesc, face_index) - offsetof(FontDesc, size) == offsetof(FontKey, face_index),
              "the key fields of FontDesc are laid out like a FontKey");
static_assert(offsetof(FontDesc, name) - offsetof(FontDesc, size) == offsetof(FontKey, name),
              "the key fields of FontDesc are laid out like a FontKey");
static_assert(offsetof(FontDesc, face) >= offsetof(FontDesc, size) + sizeof(FontKey), "FontDesc layout");
static_assert(offsetof(FaceCacheEntry, key) == sizeof(void *), "FaceCacheEntry layout");
static_assert(offsetof(FontChangeRecord, units) == sizeof(void *), "FontChangeRecord layout");
static_assert(offsetof(VellixFontMetrics, fixed_width) == 40 &&
                  offsetof(VellixFontMetrics, family_name) == (sizeof(void *) == 8 ? 48 : 44) &&
                  offsetof(VellixFontMetrics, style_name) == offsetof(VellixFontMetrics, family_name) + sizeof(void *),
              "VellixFontMetrics layout");

namespace vellix::detail {}
