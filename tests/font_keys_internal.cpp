// Font keys compared through their digests give the answer of comparing all
// 8200 bytes, wherever two keys differ.
#include "core/font_desc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace {

using vellix::detail::digest_key;
using vellix::detail::key_bytes;
using vellix::detail::KeyDigest;
using vellix::detail::same_digested_key;

FontDesc key_of(const char *name, int size = 14, int face_index = 0) {
    FontDesc desc;
    std::memset(&desc, 0, sizeof desc);
    desc.size = size;
    desc.face_index = face_index;
    std::snprintf(desc.name, sizeof desc.name, "%s", name);
    return desc;
}

bool digests_say_same(const FontDesc &a, const FontDesc &b) {
    return same_digested_key(key_bytes(a), digest_key(a), key_bytes(b), digest_key(b));
}

bool bytes_say_same(const FontDesc &a, const FontDesc &b) {
    return std::memcmp(key_bytes(a), key_bytes(b), sizeof(FontKey)) == 0;
}

TEST(FontKeys, ExtentEndsAtTheLastNonzeroByte) {
    EXPECT_EQ(digest_key(key_of("font.ttf")).extent, 8u + 8u);
    EXPECT_EQ(digest_key(key_of("", 0)).extent, 0u);
    // Size 256's one nonzero byte is the key's second on a little-endian
    // machine and its third on a big-endian one.
    EXPECT_EQ(digest_key(key_of("", 256)).extent, SDL_BYTEORDER == SDL_BIG_ENDIAN ? 3u : 2u);
    FontDesc last = key_of("font.ttf");
    last.name[sizeof last.name - 1] = 'x';
    EXPECT_EQ(digest_key(last).extent, sizeof(FontKey));
    // One nonzero byte anywhere past the name, in every block the scan
    // skips at once and at every place within one.
    FontDesc one = key_of("");
    auto *bytes = reinterpret_cast<unsigned char *>(&one.size);
    for (std::size_t at = 0; at < sizeof(FontKey); ++at) {
        const unsigned char kept = bytes[at];
        bytes[at] = 0x80;
        ASSERT_EQ(digest_key(one).extent, std::max<std::size_t>(at + 1, digest_key(key_of("")).extent)) << at;
        bytes[at] = kept;
    }
}

// Each case changes the second key of a pair; the digests must agree with
// the bytes, equal or not.
TEST(FontKeys, DigestsAnswerAsTheWholeBytes) {
    const struct {
        const char *what;
        std::function<void(FontDesc &)> change;
    } cases[] = {
        {"nothing", [](FontDesc &) {}},
        {"size", [](FontDesc &d) { d.size = 15; }},
        {"size's high byte", [](FontDesc &d) { d.size += 1 << 24; }},
        {"face index", [](FontDesc &d) { d.face_index = 1; }},
        {"a name byte", [](FontDesc &d) { d.name[3] = 'T'; }},
        {"a byte after the terminator", [](FontDesc &d) { d.name[100] = 1; }},
        {"the last byte of the name field", [](FontDesc &d) { d.name[sizeof d.name - 1] = 1; }},
        {"a byte 128 before the end", [](FontDesc &d) { d.name[sizeof d.name - 128] = 1; }},
        {"a longer name", [](FontDesc &d) { std::strcpy(d.name, "font.ttf2"); }},
        {"a shorter name over the longer",
         [](FontDesc &d) {
             std::strcpy(d.name, "font.ttf.long");
             std::strcpy(d.name, "font.ttf");
         }},
        {"the terminator moved, same bytes", [](FontDesc &d) { d.name[8] = 0; }},
        {"name bytes that are not text", [](FontDesc &d) { d.name[200] = static_cast<char>(0x80); }},
        {"fields outside the key",
         [](FontDesc &d) {
             d.r = 1;
             d.alpha = 7;
             d.style = 4;
         }},
    };
    for (const auto &c : cases) {
        for (const char *name : {"font.ttf", "", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
            const FontDesc a = key_of(name);
            FontDesc b = key_of(name);
            c.change(b);
            const std::string what = std::string(c.what) + " on \"" + name + "\"";
            EXPECT_EQ(digests_say_same(a, b), bytes_say_same(a, b)) << what;
            EXPECT_EQ(digests_say_same(b, a), bytes_say_same(a, b)) << what;
        }
    }
    EXPECT_TRUE(digests_say_same(key_of("font.ttf"), key_of("font.ttf")));
    EXPECT_FALSE(digests_say_same(key_of("font.ttf"), key_of("font.ttf", 15)));
}

}  // namespace
