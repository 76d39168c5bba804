// Shared helpers of the test programs.
#pragma once

#include "vellix.h"
#include "fixture_fonts.h"

#include <gtest/gtest.h>

#include <string>

namespace vtest {

// Starts the library before each test and stops it after, with the default
// load filter and the default description as start-up leaves them.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A description of the given font file at the given size, otherwise the
// defaults (opaque white, no style, face 0, name zero-filled).
FontDesc describe(const char *path, int size);

// Captures what the library prints on standard output while alive.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    std::string take();  // ends the capture and returns the text

private:
    bool active_;
};

}  // namespace vtest
