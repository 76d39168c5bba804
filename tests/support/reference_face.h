// A face the test opens with FreeType itself, at the size the library sets
// (FT_Set_Char_Size with the size in 26.6 points at 72 dpi), to compare the
// library's glyphs and metrics with FreeType's own.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <vector>

namespace vtest {

// The levels of a bitmap of 1, 2 or 4 bits per pixel (FreeType's MONO,
// GRAY2 and GRAY4 modes: rows of pitch bytes, each pixel's bits from the
// high end of its byte on), row by row; top is set to the highest level
// the mode has (1, 3 or 15), or 0 for any other mode, which gives none.
inline std::vector<unsigned> packed_levels(const FT_Bitmap &bitmap, unsigned &top) {
    unsigned bits = 0;
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO: bits = 1; break;
    case FT_PIXEL_MODE_GRAY2: bits = 2; break;
    case FT_PIXEL_MODE_GRAY4: bits = 4; break;
    default: top = 0; return {};
    }
    top = (1u << bits) - 1;
    std::vector<unsigned> levels;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned char *bytes = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const unsigned bit = column * bits;
            levels.push_back((bytes[bit / 8] >> (8 - bits - bit % 8)) & top);
        }
    }
    return levels;
}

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
