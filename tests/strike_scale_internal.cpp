// Area averaging of colour strike images, on the images FreeType hands for
// the CBDT fixture and for Noto Color Emoji, against a model written here
// in floating point: each output pixel integrates the source over its
// square.
#include "fonts/strike_scale.h"

#include "fixture_fonts.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using vellix::detail::area_scale_bgra;
using vellix::detail::scaled_image;
using vellix::detail::ScaledImage;

constexpr const char *kNotoEmoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

// A strike glyph as FreeType hands it: premultiplied BGRA, tightly packed.
struct Strike {
    unsigned width = 0, rows = 0, ppem = 0;
    Sint32 left = 0, top = 0;
    std::vector<Uint8> pixels;
};

::testing::AssertionResult load_strike(const char *path, FT_ULong code_point, Strike &out) {
    FT_Library library;
    if (FT_Init_FreeType(&library)) return ::testing::AssertionFailure() << "FreeType";
    FT_Face face;
    if (FT_New_Face(library, path, 0, &face)) {
        FT_Done_FreeType(library);
        return ::testing::AssertionFailure() << path << " doesn't open";
    }
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    const FT_UInt index = FT_Get_Char_Index(face, code_point);
    if (face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) || !index || FT_Load_Glyph(face, index, FT_LOAD_COLOR)) {
        result = ::testing::AssertionFailure() << path << ": no colour strike glyph";
    } else {
        const FT_Bitmap &bitmap = face->glyph->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA || bitmap.pitch <= 0) {
            result = ::testing::AssertionFailure() << "not a BGRA image: mode " << int(bitmap.pixel_mode);
        } else {
            out.width = bitmap.width;
            out.rows = bitmap.rows;
            out.ppem = static_cast<unsigned>((face->available_sizes[0].y_ppem + 32) >> 6);
            out.left = face->glyph->bitmap_left;
            out.top = face->glyph->bitmap_top;
            out.pixels.resize(std::size_t{bitmap.width} * bitmap.rows * 4);
            for (unsigned y = 0; y < bitmap.rows; ++y)
                std::copy_n(bitmap.buffer + y * static_cast<unsigned>(bitmap.pitch), bitmap.width * 4,
                            out.pixels.begin() + y * bitmap.width * 4);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return result;
}

std::vector<Uint8> scaled(const Strike &s, unsigned size, ScaledImage &image) {
    image = scaled_image(s.width, s.rows, s.left, s.top, size, s.ppem);
    std::vector<Uint8> out(std::size_t{image.width} * image.rows * 4, 0xAB);
    area_scale_bgra(s.pixels.data(), s.width, s.rows, static_cast<int>(s.width * 4), size, s.ppem, out.data(),
                    image.width, image.rows, static_cast<int>(image.width * 4));
    return out;
}

// The model: output pixel (ox, oy) covers source [ox r, (ox + 1) r) x
// [oy r, (oy + 1) r) with r = ppem / size; the mean of what lies inside.
double model_channel(const Strike &s, unsigned size, unsigned ox, unsigned oy, int channel) {
    const double r = static_cast<double>(s.ppem) / size;
    const double x0 = ox * r, x1 = (ox + 1) * r, y0 = oy * r, y1 = (oy + 1) * r;
    double sum = 0;
    for (unsigned y = static_cast<unsigned>(y0); y < s.rows && y < y1; ++y) {
        const double h = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
        for (unsigned x = static_cast<unsigned>(x0); x < s.width && x < x1; ++x) {
            const double w = std::min<double>(x + 1, x1) - std::max<double>(x, x0);
            sum += w * h * s.pixels[(std::size_t{y} * s.width + x) * 4 + static_cast<unsigned>(channel)];
        }
    }
    return sum / (r * r);
}

TEST(StrikeScale, FixtureQuadrantsAverageExactly) {
    Strike s;
    ASSERT_TRUE(load_strike(FIXTURE_PATH(FIXTURE_FONT_CBDT), FIXTURE_CBDT_CP, s));
    ASSERT_EQ(s.ppem, unsigned{FIXTURE_CBDT_PPEM});
    ASSERT_EQ(s.width, 32u);
    ASSERT_EQ(s.rows, 32u);

    // At half the strike's size every output pixel is 2 x 2 source pixels:
    // the quadrants keep their colours and the checker becomes white at
    // half alpha (premultiplied B G R A).
    ScaledImage image;
    const std::vector<Uint8> half = scaled(s, FIXTURE_CBDT_PPEM / 2, image);
    EXPECT_EQ(image.width, 16u);
    EXPECT_EQ(image.rows, 16u);
    EXPECT_EQ(image.left, 1) << "bearing 1 at half size is 0.5, rounded up";
    EXPECT_EQ(image.top, 14);
    const struct {
        unsigned x0, y0;
        Uint8 bgra[4];
    } quadrants[] = {
        {0, 0, {0, 0, 255, 255}}, {8, 0, {0, 255, 0, 255}}, {0, 8, {128, 0, 0, 128}}, {8, 8, {128, 128, 128, 128}}};
    for (const auto &q : quadrants)
        for (unsigned y = q.y0; y < q.y0 + 8; ++y)
            for (unsigned x = q.x0; x < q.x0 + 8; ++x)
                for (unsigned c = 0; c < 4; ++c)
                    ASSERT_EQ(half[(y * 16 + x) * 4 + c], q.bgra[c]) << "pixel " << x << "," << y << " channel " << c;

    // At the strike's own size the image is copied; at twice it each
    // source pixel becomes a 2 x 2 block.
    const std::vector<Uint8> same = scaled(s, FIXTURE_CBDT_PPEM, image);
    EXPECT_EQ(same, s.pixels);
    EXPECT_EQ(image.left, s.left);
    EXPECT_EQ(image.top, s.top);
    const std::vector<Uint8> twice = scaled(s, FIXTURE_CBDT_PPEM * 2, image);
    ASSERT_EQ(image.width, 64u);
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x)
            for (unsigned c = 0; c < 4; ++c)
                ASSERT_EQ(twice[(y * 64 + x) * 4 + c], s.pixels[((y / 2) * 32 + x / 2) * 4 + c])
                    << "pixel " << x << "," << y;
}

// Sizes that are no simple fraction of the strike, so that output pixels
// cut source pixels, and the last column and row are only partly covered.
TEST(StrikeScale, MatchesTheModelAtUnevenSizes) {
    const struct {
        const char *what;
        const char *path;
        FT_ULong code_point;
        unsigned sizes[3];
    } cases[] = {
        {"fixture", FIXTURE_PATH(FIXTURE_FONT_CBDT), FIXTURE_CBDT_CP, {7, 13, 25}},
        {"Noto Color Emoji, grinning face", kNotoEmoji, 0x1F600, {16, 21, 50}},
        {"Noto Color Emoji, flag of France", kNotoEmoji, 0x1F1EB, {12, 17, 33}},
    };
    for (const auto &c : cases) {
        Strike s;
        ASSERT_TRUE(load_strike(c.path, c.code_point, s)) << c.what;
        for (const unsigned size : c.sizes) {
            const std::string what = std::string(c.what) + " at " + std::to_string(size) + " px";
            ScaledImage image;
            const std::vector<Uint8> out = scaled(s, size, image);
            const double r = static_cast<double>(s.ppem) / size;
            ASSERT_EQ(image.width, static_cast<unsigned>(std::ceil(s.width / r - 1e-9))) << what;
            ASSERT_EQ(image.rows, static_cast<unsigned>(std::ceil(s.rows / r - 1e-9))) << what;
            EXPECT_EQ(image.left, static_cast<Sint32>(std::floor(s.left / r + 0.5))) << what;
            EXPECT_EQ(image.top, static_cast<Sint32>(std::floor(s.top / r + 0.5))) << what;
            int worst = 0;
            bool any_colour = false;
            for (unsigned y = 0; y < image.rows; ++y) {
                for (unsigned x = 0; x < image.width; ++x) {
                    for (int ch = 0; ch < 4; ++ch) {
                        const Uint8 got = out[(std::size_t{y} * image.width + x) * 4 + static_cast<unsigned>(ch)];
                        const double want = model_channel(s, size, x, y, ch);
                        worst = std::max(worst, static_cast<int>(std::lround(std::fabs(got - want) * 2)));
                        if (ch < 3 && got > 0) any_colour = true;
                    }
                    // Premultiplied stays premultiplied.
                    const Uint8 *p = &out[(std::size_t{y} * image.width + x) * 4];
                    ASSERT_LE(std::max({p[0], p[1], p[2]}), p[3]) << what << " pixel " << x << "," << y;
                }
            }
            EXPECT_LE(worst, 1) << what << ": off the model by more than rounding";
            EXPECT_TRUE(any_colour) << what;
        }
    }
}

}  // namespace
