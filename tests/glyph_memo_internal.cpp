// The memo in front of the glyph cache gives exactly the cache's answers,
// however its direct-mapped slots collide: characters and glyph indices
// 256 apart share a slot, two face entries share glyph indices, and
// kerning pairs are asked of one face and then another and back.
#include "layout/glyph_memo.h"

#include "test_support.h"

#include <vector>

namespace {

using vellix::detail::GlyphMemo;

class GlyphMemoTest : public vtest::LibraryTest {
protected:
    FaceCacheEntry *open(int size) {
        FontDesc desc = vtest::describe(VELLIX_DEJAVU_SANS, size);
        if (VellixGetFontFace(&desc) != 0) return nullptr;
        return desc.face;
    }
};

TEST_F(GlyphMemoTest, GivesTheCachesAnswersWhateverCollides) {
    FaceCacheEntry *small = open(16);
    FaceCacheEntry *large = open(48);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, large);
    // A and the characters 256 and 512 on (U+0141, U+0241), which share its
    // slot, V, and a character the font lacks.
    const std::vector<Uint32> characters{0x41, 0x141, 0x241, 0x56, 0x41, 0x10FFFD, 0x141, 0x56};
    GlyphMemo memo;
    for (int pass = 0; pass < 2; ++pass) {
        for (FaceCacheEntry *face : {small, large, small}) {
            Uint32 previous = 0;
            for (const Uint32 c : characters) {
                SCOPED_TRACE(testing::Message() << "U+" << std::hex << c << " at size " << std::dec
                                                << face->key.size << ", pass " << pass);
                Uint32 index = 12345;
                const GlyphCacheEntry *entry = memo.char_glyph(face, c, index);
                const Uint32 expected_index = vellix::detail::char_index(face, c);
                EXPECT_EQ(index, expected_index);
                EXPECT_EQ(entry, vellix::detail::take_glyph(face, expected_index));
                // The same glyph by index, and one 256 indices on.
                for (const Uint32 i : {expected_index, expected_index + 256}) {
                    bool inked = false;
                    const GlyphCacheEntry *by_index = memo.glyph(face, i, inked);
                    EXPECT_EQ(by_index, vellix::detail::take_glyph(face, i));
                    EXPECT_EQ(inked, vellix::detail::has_ink(by_index));
                }
                if (previous && index) {
                    EXPECT_EQ(memo.kerning(face, previous, index),
                              vellix::detail::kerning_pixels(face, previous, index));
                }
                previous = index;
            }
        }
    }
    // The pairs really differ between the sizes, or the test shows nothing
    // of the memo's faces.
    const Uint32 a = vellix::detail::char_index(small, 0x41), v = vellix::detail::char_index(small, 0x56);
    EXPECT_NE(vellix::detail::kerning_pixels(small, a, v), vellix::detail::kerning_pixels(large, a, v));
}

}  // namespace
