// Start-up state shared with shut-down.
#pragma once

#include "core/common.h"

namespace vellix::detail {

// A second SDL_InitFreeType without a shut-down in between replaces
// VellixLibrary while the faces opened in the earlier library stay cached and
// usable.  The earlier libraries are kept here and closed by the next
// shut-down, after the faces.  Returns the first nonzero FreeType code met
// while closing them, or 0.
FT_Error close_earlier_libraries();

}  // namespace vellix::detail
