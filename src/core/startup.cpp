// Library start-up and the global FreeType handle.
#include "core/startup.h"

#include "core/host_code.h"

#include <cstdlib>
#include <cstring>

extern "C" {
VELLIX_API FT_Library VellixLibrary = nullptr;
}

namespace vellix::detail {
namespace {

// Libraries replaced by a repeated start-up, newest last.  The list is a
// malloc'd array: it grows only when a host starts the library again
// without stopping it.
FT_Library *earlier_libraries = nullptr;
std::size_t earlier_count = 0;
std::size_t earlier_capacity = 0;

bool keep_earlier_library(FT_Library library) {
    if (earlier_count == earlier_capacity) {
        const std::size_t capacity = earlier_capacity ? earlier_capacity * 2 : 4;
        void *grown = std::realloc(earlier_libraries, capacity * sizeof(FT_Library));
        if (!grown) return false;
        earlier_libraries = static_cast<FT_Library *>(grown);
        earlier_capacity = capacity;
    }
    earlier_libraries[earlier_count++] = library;
    return true;
}

}  // namespace

FT_Error close_earlier_libraries() {
    FT_Error first_error = 0;
    while (earlier_count > 0) {
        const FT_Error error = FT_Done_FreeType(earlier_libraries[--earlier_count]);
        if (error && !first_error) first_error = error;
    }
    std::free(earlier_libraries);
    earlier_libraries = nullptr;
    earlier_capacity = 0;
    return first_error;
}

}  // namespace vellix::detail

extern "C" VELLIX_API int SDL_InitFreeType(void) {
    // A restart would reset SDL_DefaultFont under the call that is running.
    if (vellix::detail::refused_inside_host_code("SDL_InitFreeType")) return -1;
    FT_Library library = nullptr;
    const FT_Error error = FT_Init_FreeType(&library);
    if (error) {
        VellixError(error);
        return -1;
    }
    if (VellixLibrary && !vellix::detail::keep_earlier_library(VellixLibrary)) {
        // Nowhere to keep the running library: keep using it rather than
        // orphan the faces opened in it.
        FT_Done_FreeType(library);
        library = VellixLibrary;
    }
    VellixLibrary = library;

    FontDesc &desc = SDL_DefaultFont;
    desc.r = desc.g = desc.b = 255;
    desc.alpha = 255;
    desc.style = 0;
    desc.size = 14;
    desc.face_index = 0;
    // Only the name and its terminator are written; the rest of the field
    // keeps what the host left there.
    std::memcpy(desc.name, "font.ttf", 9);
    desc.face = nullptr;
    desc.history = nullptr;
    return 0;
}
