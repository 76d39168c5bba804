// Area averaging of colour strike images.
#include "fonts/strike_scale.h"

#include <cstddef>
#include <cstdint>

namespace vellix::detail {
namespace {

// ceil(a / b) for a >= 0, b > 0.
constexpr std::uint64_t up(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// The nearest whole number to value * size / ppem, halves upward.
constexpr Sint32 nearest(Sint32 value, unsigned size, unsigned ppem) {
    const std::int64_t twice = 2 * static_cast<std::int64_t>(value) * size + ppem;
    const std::int64_t step = 2 * static_cast<std::int64_t>(ppem);
    const std::int64_t floor = twice >= 0 ? twice / step : -((-twice + step - 1) / step);
    return static_cast<Sint32>(floor);
}

}  // namespace

ScaledImage scaled_image(unsigned width, unsigned rows, Sint32 left, Sint32 top, unsigned size, unsigned ppem) {
    ScaledImage out;
    out.width = static_cast<unsigned>(up(static_cast<std::uint64_t>(width) * size, ppem));
    out.rows = static_cast<unsigned>(up(static_cast<std::uint64_t>(rows) * size, ppem));
    out.left = nearest(left, size, ppem);
    out.top = nearest(top, size, ppem);
    return out;
}

// In units of 1 / (size x ppem) pixel, source pixel x spans
// [x * size, (x + 1) * size) and output pixel o spans [o * ppem, (o + 1) * ppem),
// so every overlap is a whole number and an output pixel's full area is
// ppem x ppem.
void area_scale_bgra(const Uint8 *in, unsigned width, unsigned rows, int in_pitch, unsigned size, unsigned ppem,
                     Uint8 *out, unsigned out_width, unsigned out_rows, int out_pitch) {
    if (size == 0 || ppem == 0) return;
    const std::uint64_t area = static_cast<std::uint64_t>(ppem) * ppem;
    for (unsigned oy = 0; oy < out_rows; ++oy) {
        const std::uint64_t y0 = static_cast<std::uint64_t>(oy) * ppem;
        const std::uint64_t y1 = y0 + ppem;
        const std::uint64_t first_row = y0 / size;
        const std::uint64_t end_row = up(y1, size) < rows ? up(y1, size) : rows;
        Uint8 *target = out + static_cast<std::ptrdiff_t>(oy) * out_pitch;
        for (unsigned ox = 0; ox < out_width; ++ox) {
            const std::uint64_t x0 = static_cast<std::uint64_t>(ox) * ppem;
            const std::uint64_t x1 = x0 + ppem;
            const std::uint64_t first_column = x0 / size;
            const std::uint64_t end_column = up(x1, size) < width ? up(x1, size) : width;
            std::uint64_t sum[4];
            for (std::uint64_t &channel : sum) channel = 0;
            for (std::uint64_t y = first_row; y < end_row; ++y) {
                const std::uint64_t top = y * size > y0 ? y * size : y0;
                const std::uint64_t bottom = (y + 1) * size < y1 ? (y + 1) * size : y1;
                const Uint8 *row = in + static_cast<std::ptrdiff_t>(y) * in_pitch;
                for (std::uint64_t x = first_column; x < end_column; ++x) {
                    const std::uint64_t left = x * size > x0 ? x * size : x0;
                    const std::uint64_t right = (x + 1) * size < x1 ? (x + 1) * size : x1;
                    const std::uint64_t weight = (right - left) * (bottom - top);
                    for (unsigned c = 0; c < 4; ++c) sum[c] += weight * row[x * 4 + c];
                }
            }
            for (unsigned c = 0; c < 4; ++c) target[ox * 4 + c] = static_cast<Uint8>((sum[c] + area / 2) / area);
        }
    }
}

}  // namespace vellix::detail
