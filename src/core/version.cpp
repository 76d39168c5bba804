// The version of the linked library.
#include "core/common.h"

#include <cstdio>

// The build passes the project's version; the header's macros must agree.
static_assert(VELLIX_VERSION_MAJOR_BUILT == VELLIX_MAJOR_VERSION &&
                  VELLIX_VERSION_MINOR_BUILT == VELLIX_MINOR_VERSION &&
                  VELLIX_VERSION_PATCH_BUILT == VELLIX_PATCHLEVEL,
              "the version macros of vellix.h differ from the project version");

namespace {
SDL_version linked_version;
char version_text[16];
}  // namespace

// The library's own version, not FreeType's, written at every call.
extern "C" VELLIX_API const SDL_version *FreeType_Linked_Version(void) {
    linked_version.major = VELLIX_VERSION_MAJOR_BUILT;
    linked_version.minor = VELLIX_VERSION_MINOR_BUILT;
    linked_version.patch = VELLIX_VERSION_PATCH_BUILT;
    return &linked_version;
}

extern "C" VELLIX_API const char *VellixGetVersion(void) {
    const SDL_version *version = FreeType_Linked_Version();
    // Three Uint8 numbers: at most 11 characters, always fit.
    (void)std::snprintf(version_text, sizeof version_text, "%d.%d.%d", version->major,
                        version->minor, version->patch);
    return version_text;
}
