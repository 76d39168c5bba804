// Which SDL 1.2 the tests run with.  The test command runs the whole suite
// twice, the second time with sdl12-compat (SDL 1.2 over SDL 2) found first
// and VELLIX_EXPECT_SDL_COMPAT set: this checks that the second pass really
// uses it.
#include "vellix.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// sdl12-compat numbers its releases from 1.2.50 on; the classic SDL 1.2
// ended at 1.2.15.  Without the variable the test only reports the SDL.
constexpr int first_compat_patch = 50;

TEST(SdlRuntime, IsTheExpectedSdl) {
    const SDL_version *linked = SDL_Linked_Version();
    ASSERT_NE(linked, nullptr);
    std::printf("SDL %d.%d.%d\n", linked->major, linked->minor, linked->patch);
    EXPECT_EQ(linked->major, 1);
    EXPECT_EQ(linked->minor, 2);
    if (std::getenv("VELLIX_EXPECT_SDL_COMPAT")) {
        EXPECT_GE(linked->patch, first_compat_patch) << "sdl12-compat was not loaded";
    }
}

}  // namespace
