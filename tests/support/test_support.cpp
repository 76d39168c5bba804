/*
 * Starts and stops the library around each fixture test, and builds zero-filled font descriptions
 * and one-shot captures of standard output.
 */
#include "test_support.h"

#include <cstdio>
#include <cstring>

namespace vtest {

void LibraryTest::SetUp() {
    VellixLoad_Filter = VellixFaceLoad_FileFilter;
    ASSERT_EQ(SDL_InitFreeType(), 0) << SDL_GetError();
}

void LibraryTest::TearDown() {
    VellixLoad_Filter = VellixFaceLoad_FileFilter;
    SDL_DoneFreeType();
    // Start-up rewrites only the name's first 9 bytes, so a longer name's tail would reach the
    // next test.
    std::memset(SDL_DefaultFont.name, 0, sizeof SDL_DefaultFont.name);
    std::strcpy(SDL_DefaultFont.name, "font.ttf");
}

FontDesc describe(const char *path, int size) {
    FontDesc desc;
    std::memset(&desc, 0, sizeof desc);
    desc.r = desc.g = desc.b = 255;
    desc.alpha = 255;
    desc.size = size;
    std::snprintf(desc.name, sizeof desc.name, "%s", path);
    return desc;
}

StdoutCapture::StdoutCapture() : active_(true) {
    // Keeps text buffered earlier out of the capture.
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
}

StdoutCapture::~StdoutCapture() {
    if (active_) take();
}

std::string StdoutCapture::take() {
    if (!active_) return {};
    // Keeps the destructor from ending the capture again after take().
    active_ = false;
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

}  // namespace vtest
