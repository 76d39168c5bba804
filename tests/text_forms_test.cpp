// The UNICODE text helpers hosts call: length and appending one unit.
#include "vellix.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Writes ASCII text in UNICODE form: each unit high byte first in memory.
void unicode_from(const char *ascii, Uint16 *out) {
    unsigned char *bytes = reinterpret_cast<unsigned char *>(out);
    std::size_t i = 0;
    for (; ascii[i]; ++i) {
        bytes[2 * i] = 0;
        bytes[2 * i + 1] = static_cast<unsigned char>(ascii[i]);
    }
    bytes[2 * i] = bytes[2 * i + 1] = 0;
}

TEST(VellixUNICODEstrlen, CountsUnitsBeforeTheFirstZeroUnit) {
    const Uint16 empty[] = {0, 0x4100};
    EXPECT_EQ(VellixUNICODEstrlen(empty), 0);

    Uint16 name[16];
    unicode_from("font.ttf", name);
    EXPECT_EQ(VellixUNICODEstrlen(name), 8);

    // A unit is zero only when both its bytes are: 0x0100 and 0x0001 (in
    // either byte order) are characters, not terminators.
    const Uint16 low_and_high[] = {0x0100, 0x0001, 0xFFFF, 0, 0x0041};
    EXPECT_EQ(VellixUNICODEstrlen(low_and_high), 3);
}

TEST(VellixUNICODEstrcatchar, StoresTheUnitAsGivenAndTerminates) {
    Uint16 text[4];
    std::memset(text, 0xAB, sizeof text);
    text[0] = 0;
    Uint16 *stored = VellixUNICODEstrcatchar(text, 0x4100);
    EXPECT_EQ(stored, text);
    EXPECT_EQ(text[0], 0x4100);  // memory order kept, bytes not exchanged
    EXPECT_EQ(text[1], 0);
    EXPECT_EQ(text[2], 0xABAB);  // nothing written past the new terminator

    // Only the low 16 bits of the argument are stored.
    stored = VellixUNICODEstrcatchar(text, 0x12345678);
    EXPECT_EQ(stored, text + 1);
    EXPECT_EQ(text[1], 0x5678);
    EXPECT_EQ(text[2], 0);
    EXPECT_EQ(VellixUNICODEstrlen(text), 2);
}

}  // namespace
