// The shadow's blur gives, for every mask size and radius, the pixels of
// its definition: three box passes down and then three across, of radii
// adding up to the radius, each the average of 2r + 1 pixels rounded to
// nearest, 0 outside the mask; and the buffer's padding stays 0.  Sizes
// cover masks narrower and shorter than a block and ragged edges; radii
// cover the windows divided by one multiply (n = 3, 5, 7) and the wider
// ones that need the correction (up to n = 45 at radius 64).
#include "layout/box_blur.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using vellix::detail::blur_pitch;
using vellix::detail::blur_rows;
using vellix::detail::box_blur;

// The definition, on a plain width x rows array.
std::vector<std::uint8_t> model(std::vector<std::uint8_t> p, int width, int rows, int radius) {
    for (const bool across : {false, true}) {
        for (const int r : {(radius + 2) / 3, (radius + 1) / 3, radius / 3}) {
            if (r == 0) continue;
            std::vector<std::uint8_t> out(p.size());
            for (int j = 0; j < rows; ++j)
                for (int i = 0; i < width; ++i) {
                    int sum = 0;
                    for (int d = -r; d <= r; ++d) {
                        const int x = across ? i + d : i, y = across ? j : j + d;
                        if (x >= 0 && x < width && y >= 0 && y < rows) sum += p[static_cast<std::size_t>(y * width + x)];
                    }
                    const int n = 2 * r + 1;
                    out[static_cast<std::size_t>(j * width + i)] = static_cast<std::uint8_t>((2 * sum + n) / (2 * n));
                }
            p = out;
        }
    }
    return p;
}

TEST(BoxBlur, MatchesThreeRoundedBoxPassesEachWay) {
    struct Case {
        int width, rows, radius;
    };
    const Case cases[] = {{1, 1, 1}, {5, 3, 2}, {16, 16, 4}, {17, 33, 4}, {142, 26, 4}, {40, 9, 7}, {33, 70, 13}, {31, 17, 24}, {90, 45, 64}, {3, 120, 64}, {200, 2, 9}, {64, 64, 45}};
    std::uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.rows) + " radius " + std::to_string(c.radius));
        // Glyph-like content: runs of full coverage, edges, empty stretches.
        std::vector<std::uint8_t> plain(static_cast<std::size_t>(c.width * c.rows));
        for (std::uint8_t &v : plain) {
            const unsigned k = next() % 4;
            v = static_cast<std::uint8_t>(k == 0 ? 0 : k == 1 ? 255
                                                              : next() % 256);
        }
        const std::size_t pitch = blur_pitch(static_cast<std::size_t>(c.width));
        const std::size_t rows = blur_rows(static_cast<std::size_t>(c.rows));
        std::vector<std::uint8_t> buffer(pitch * rows, 0);
        for (int j = 0; j < c.rows; ++j)
            for (int i = 0; i < c.width; ++i)
                buffer[static_cast<std::size_t>(j) * pitch + static_cast<std::size_t>(i)] =
                    plain[static_cast<std::size_t>(j * c.width + i)];
        ASSERT_TRUE(box_blur(buffer.data(), static_cast<std::size_t>(c.width), static_cast<std::size_t>(c.rows),
                             pitch, c.radius));
        const std::vector<std::uint8_t> expected = model(plain, c.width, c.rows, c.radius);
        int wrong = 0, padding = 0;
        for (std::size_t j = 0; j < rows; ++j)
            for (std::size_t i = 0; i < pitch; ++i) {
                const std::uint8_t got = buffer[j * pitch + i];
                if (j < static_cast<std::size_t>(c.rows) && i < static_cast<std::size_t>(c.width)) {
                    if (got != expected[j * static_cast<std::size_t>(c.width) + i]) ++wrong;
                } else if (got != 0) {
                    ++padding;
                }
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(padding, 0);
    }
}

}  // namespace
