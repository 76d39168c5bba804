// Kerned widths asked again and again, and across more distinct pairs than
// any text usually meets, stay what FreeType says for the face.
#include "test_support.h"

#include <map>
#include <vector>

namespace {

constexpr int kSize = 16;

// The width measuring must give, computed from a face of our own through
// FreeType: advances rounded up, plus kerning in whole pixels.
class KerningPairsTest : public vtest::LibraryTest {
protected:
    void SetUp() override {
        vtest::LibraryTest::SetUp();
        ASSERT_EQ(FT_New_Face(VellixLibrary, VELLIX_DEJAVU_SANS, 0, &face_), 0);
        ASSERT_TRUE(FT_HAS_KERNING(face_));
        ASSERT_EQ(FT_Set_Char_Size(face_, 0, kSize * 64, 0, 0), 0);
        desc_ = vtest::describe(VELLIX_DEJAVU_SANS, kSize);
    }
    void TearDown() override {
        if (face_) FT_Done_Face(face_);
        vtest::LibraryTest::TearDown();
    }

    Sint32 advance(FT_UInt index) {
        auto known = advances_.find(index);
        if (known != advances_.end()) return known->second;
        EXPECT_EQ(FT_Load_Glyph(face_, index, FT_LOAD_RENDER), 0);
        const Sint32 a = static_cast<Sint32>((face_->glyph->metrics.horiAdvance + 63) >> 6);
        advances_[index] = a;
        return a;
    }

    Sint32 expected_width(const std::vector<Uint16> &code_points, bool kerned = true) {
        Sint32 width = 0;
        FT_UInt previous = 0;
        for (Uint16 cp : code_points) {
            const FT_UInt index = FT_Get_Char_Index(face_, cp);
            if (kerned && previous && index) {
                FT_Vector kern{0, 0};
                FT_Get_Kerning(face_, previous, index, FT_KERNING_DEFAULT, &kern);
                width += static_cast<Sint32>(kern.x >> 6);
            }
            previous = index;
            width += advance(index);
        }
        return width;
    }

    Sint32 measured_width(const std::vector<Uint16> &code_points) {
        std::vector<Uint16> text;
        for (Uint16 cp : code_points) {
            Uint16 unit;
            Uint8 *bytes = reinterpret_cast<Uint8 *>(&unit);
            bytes[0] = static_cast<Uint8>(cp >> 8);
            bytes[1] = static_cast<Uint8>(cp);
            text.push_back(unit);
        }
        text.push_back(0);
        Sint32 width = -1;
        EXPECT_EQ(SDL_GetTextSizeUNICODE(text.data(), &desc_, nullptr, &width, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr),
                  0);
        return width;
    }

    static std::vector<Uint16> ascii(const char *text) {
        std::vector<Uint16> cps;
        for (const char *c = text; *c; ++c) cps.push_back(static_cast<unsigned char>(*c));
        return cps;
    }

    FT_Face face_ = nullptr;
    FontDesc desc_;
    std::map<FT_UInt, Sint32> advances_;
};

TEST_F(KerningPairsTest, RepeatedTextKeepsItsKernedWidth) {
    const std::vector<Uint16> text = ascii("AVATAR To Wa Yo LT Ty, AV AV VA");
    const Sint32 expected = expected_width(text);
    ASSERT_LT(expected, expected_width(text, false)) << "the text must hold kerned pairs";
    for (int round = 0; round < 3; ++round) EXPECT_EQ(measured_width(text), expected) << "round " << round;
}

// Every ordered pair of some 250 characters: far more distinct pairs than a
// text usually holds, with the kerned Latin pairs among them, measured
// once to fill whatever the library keeps and then again.
TEST_F(KerningPairsTest, WidthsStayRightAcrossManyDistinctPairs) {
    std::vector<Uint16> set;
    for (Uint16 cp = 0x21; cp < 0x7F; ++cp) set.push_back(cp);
    for (Uint16 cp = 0xC0; cp < 0x180 && set.size() < 250; ++cp)
        if (FT_Get_Char_Index(face_, cp)) set.push_back(cp);
    ASSERT_GE(set.size(), 200u);

    std::vector<Uint16> all_pairs;
    for (Uint16 left : set) {
        for (Uint16 right : set) {
            all_pairs.push_back(left);
            all_pairs.push_back(right);
        }
    }
    const Sint32 expected = expected_width(all_pairs);
    ASSERT_NE(expected, expected_width(all_pairs, false));
    EXPECT_EQ(measured_width(all_pairs), expected);
    EXPECT_EQ(measured_width(all_pairs), expected);

    const std::vector<Uint16> kerned = ascii("AVATAR To Wa");
    EXPECT_EQ(measured_width(kerned), expected_width(kerned));
}

}  // namespace
