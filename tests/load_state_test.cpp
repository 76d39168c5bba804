// The exported state as the library is loaded, before any start-up.  This
// program never starts the library, so nothing has written the records yet.
#include "vellix.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(LoadState, DefaultFontHoldsTheDefaults) {
    const FontDesc &d = SDL_DefaultFont;
    EXPECT_EQ(d.r, 255);
    EXPECT_EQ(d.g, 255);
    EXPECT_EQ(d.b, 255);
    EXPECT_EQ(d.alpha, 255);
    EXPECT_EQ(d.style, 0);
    EXPECT_EQ(d.size, 14);
    EXPECT_EQ(d.face_index, 0);
    EXPECT_STREQ(d.name, "font.ttf");
    EXPECT_EQ(d.face, nullptr);
    EXPECT_EQ(d.history, nullptr);

    // The whole name takes part in the font key, so its tail must be zero.
    char expected[VELLIX_NAME_SIZE] = "font.ttf";
    EXPECT_EQ(std::memcmp(d.name, expected, sizeof expected), 0);
}

TEST(LoadState, GlobalsStartEmpty) {
    EXPECT_EQ(VellixLibrary, nullptr);
    EXPECT_EQ(SDL_FaceCache, nullptr);
    EXPECT_EQ(VellixCharSurface, nullptr);
    EXPECT_EQ(VellixLoad_Filter, &VellixFaceLoad_FileFilter);
}

}  // namespace
