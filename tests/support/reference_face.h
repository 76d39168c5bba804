// A face the test opens with FreeType itself, at the size the library sets
// (FT_Set_Char_Size with the size in 26.6 points at 72 dpi), to compare the
// library's glyphs and metrics with FreeType's own.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

namespace vtest {

class ReferenceFace {
public:
    ReferenceFace(const char *path, int face_index, int size) {
        EXPECT_EQ(FT_Init_FreeType(&library_), 0);
        EXPECT_EQ(FT_New_Face(library_, path, face_index, &face_), 0) << path;
        if (face_) {
            EXPECT_EQ(FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(size) * 64, 0, 0), 0);
        }
    }
    ~ReferenceFace() { FT_Done_FreeType(library_); }
    ReferenceFace(const ReferenceFace &) = delete;
    ReferenceFace &operator=(const ReferenceFace &) = delete;
    FT_Face get() const { return face_; }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

}  // namespace vtest
