// The conversions of ASCII and WIDE text into UNICODE text, checked byte by
// byte in memory: they are internal helpers, so this program is built from
// their source rather than linked against the library.
#include "core/text_forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using vellix::detail::ascii_to_unicode;
using vellix::detail::wide_to_unicode;

std::vector<unsigned char> memory_bytes(const Uint16 *text, std::size_t units) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    return std::vector<unsigned char>(bytes, bytes + 2 * units);
}

struct AsciiCase {
    const char *label;
    const char *text;
    std::vector<unsigned char> bytes;  // terminator included
};

TEST(TextForms, AsciiBecomesOneUnitPerByteHighByteZero) {
    const AsciiCase cases[] = {
        {"empty", "", {0x00, 0x00}},
        {"letters and a Latin-1 byte", "\x41\x62\xE9", {0x00, 0x41, 0x00, 0x62, 0x00, 0xE9, 0x00, 0x00}},
        {"top byte", "\xFF", {0x00, 0xFF, 0x00, 0x00}},
        // 0x08 introduces a format tag; its parameters are further bytes.
        {"format tag", "\x08\x02\x02\x10", {0x00, 0x08, 0x00, 0x02, 0x00, 0x02, 0x00, 0x10, 0x00, 0x00}},
    };
    for (const AsciiCase &c : cases) {
        Uint16 *unicode = ascii_to_unicode(c.text);
        ASSERT_NE(unicode, nullptr) << c.label;
        EXPECT_EQ(memory_bytes(unicode, c.bytes.size() / 2), c.bytes) << c.label;
        std::free(unicode);
    }
}

struct WideCase {
    const char *label;
    std::vector<Uint16> units;  // native values, terminator included
    std::vector<unsigned char> bytes;
};

TEST(TextForms, WideBecomesBigEndianOnAnyMachine) {
    const WideCase cases[] = {
        {"empty", {0}, {0x00, 0x00}},
        {"A and euro", {0x0041, 0x20AC, 0}, {0x00, 0x41, 0x20, 0xAC, 0x00, 0x00}},
        {"low byte zero", {0x0100, 0xFFFF, 0}, {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00}},
    };
    for (const WideCase &c : cases) {
        Uint16 *unicode = wide_to_unicode(c.units.data());
        ASSERT_NE(unicode, nullptr) << c.label;
        EXPECT_EQ(memory_bytes(unicode, c.units.size()), c.bytes) << c.label;
        std::free(unicode);
    }
}

}  // namespace
