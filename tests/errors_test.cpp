// FreeType error codes as SDL error strings.  VellixError needs no start-up,
// so these tests run with the library stopped.
#include "vellix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

namespace {

struct KnownError {
    int code;
    const char *text;
};

// Rows whose messages hosts are most likely to meet, written out in full.
constexpr KnownError known_errors[] = {
    {0x00, "FreeType error 0 : no error"},
    {0x01, "FreeType error 1 : cannot open resource"},
    {0x02, "FreeType error 2 : unknown file format"},
    {0x06, "FreeType error 6 : invalid argument"},
    {0x17, "FreeType error 23 : invalid pixel size"},
    {0x40, "FreeType error 64 : out of memory"},
    {0x55, "FreeType error 85 : invalid stream operation"},
};

TEST(VellixError, KnownCodesGiveTheirMessage) {
    for (const KnownError &row : known_errors) {
        SDL_SetError("stale");
        VellixError(row.code);
        EXPECT_STREQ(SDL_GetError(), row.text) << "code " << row.code;
    }
    // The last row of older FreeType lists; its code moved in later ones.
    VellixError(FT_Err_Missing_Bbx_Field);
    EXPECT_EQ(std::string(SDL_GetError()),
              "FreeType error " + std::to_string(FT_Err_Missing_Bbx_Field) + " : `BBX' field missing");
}

// The expectation is built from FreeType's own list, so every row of the
// FreeType the tests are built with is looked up, whatever its version.
struct ListedError {
    int code;
    const char *message;
};

// Left as written: clang-format can't see the rows the #include brings.
// clang-format off
#undef FTERRORS_H_
#undef __FTERRORS_H__
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST }
constexpr ListedError freetype_errors[] =
#include FT_ERRORS_H
;
// clang-format on

TEST(VellixError, EveryFreeTypeErrorIsFound) {
    ASSERT_GT(sizeof freetype_errors / sizeof freetype_errors[0], 80u);
    for (const ListedError &row : freetype_errors) {
        SDL_SetError("stale");
        VellixError(row.code);
        const std::string expected = "FreeType error " + std::to_string(row.code) + " : " + row.message;
        EXPECT_EQ(std::string(SDL_GetError()), expected) << "code " << row.code;
    }
}

TEST(VellixError, UnlistedCodesGiveTheUnknownText) {
    // -1 is the terminating row's code, which must never match.
    int past_last = 0;
    for (const ListedError &row : freetype_errors) past_last = std::max(past_last, row.code + 1);
    const int unlisted[] = {200, -1, past_last, 0x100, INT_MAX, INT_MIN};
    for (int code : unlisted) {
        SDL_SetError("stale");
        VellixError(code);
        EXPECT_EQ(std::string(SDL_GetError()), "FreeType : Unknown error : " + std::to_string(code))
            << "code " << code;
    }
}

}  // namespace
