// Placeholder until shut-down lands.
#include "core/startup.h"

extern "C" VELLIX_API int SDL_DoneFreeType(void) {
    FT_Done_FreeType(VellixLibrary);
    VellixLibrary = nullptr;
    vellix::detail::close_earlier_libraries();
    return 0;
}
