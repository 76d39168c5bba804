// Placeholder until the glyph cache lands.
#include "core/common.h"

extern "C" VELLIX_API GlyphCacheEntry *VellixGetGlyph(FontDesc *, Uint32) { return nullptr; }
