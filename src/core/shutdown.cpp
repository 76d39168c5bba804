// Library shut-down: everything start-up and use accumulated goes, in a
// fixed order.
#include "core/startup.h"

#include "core/host_code.h"
#include "core/teardown.h"

#include "fonts/face_cache.h"

// Faces go first, newest first, each after its glyphs, since a face's
// glyphs and data source are of no use without it; then what the upper
// floors keep between calls (layout's break iterators), and the scratch
// surface; then FreeType,
// which closes whatever faces a host opened itself and left open, and
// finally any earlier library a repeated start-up kept.
// An error of FreeType's is reported only once the whole teardown is done.
extern "C" VELLIX_API int SDL_DoneFreeType(void) {
    // The call that ran the hook or filter goes on with its faces and
    // glyphs once it returns: they must still be there.
    if (vellix::detail::refused_inside_host_code("SDL_DoneFreeType")) return -1;
    vellix::detail::free_face_cache();
    vellix::detail::run_shut_down_releases();

    if (VellixCharSurface) {
        SDL_FreeSurface(VellixCharSurface);
        VellixCharSurface = nullptr;
    }

    FT_Error error = FT_Done_FreeType(VellixLibrary);
    VellixLibrary = nullptr;
    const FT_Error earlier = vellix::detail::close_earlier_libraries();
    if (!error) error = earlier;
    if (error) {
        VellixError(error);
        return -1;
    }
    return 0;
}
