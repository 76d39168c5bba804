// Start-up, repeated start-up and the version query.
#include "recording_source.h"
#include "test_support.h"

#include <cstdlib>
#include <cstring>

namespace {

using vtest::RecordingSource;

// Tests that start the library themselves; whatever is still started is
// stopped afterwards.  The data sources outlive the shut-down that closes
// them, even when a test stops early.
class StartUp : public ::testing::Test {
protected:
    RecordingSource early{FIXTURE_PATH(FIXTURE_FONT)};
    RecordingSource late{FIXTURE_PATH(FIXTURE_FONT)};
    RecordingSource again{FIXTURE_PATH(FIXTURE_FONT)};

    void TearDown() override {
        if (VellixLibrary) SDL_DoneFreeType();
        std::memset(SDL_DefaultFont.name, 0, sizeof SDL_DefaultFont.name);
        std::strcpy(SDL_DefaultFont.name, "font.ttf");
    }
};

TEST_F(StartUp, ResetsTheDefaultFont) {
    FontChangeRecord *record = static_cast<FontChangeRecord *>(std::malloc(sizeof(FontChangeRecord)));
    ASSERT_NE(record, nullptr);
    record->next = nullptr;

    FontDesc &d = SDL_DefaultFont;
    d.r = 1;
    d.g = 2;
    d.b = 3;
    d.alpha = 4;
    d.style = STYLE_BOLD | STYLE_UNDERLINE;
    d.size = 99;
    d.face_index = 3;
    std::memset(d.name, 'q', sizeof d.name - 1);
    d.name[sizeof d.name - 1] = 0;
    d.face = reinterpret_cast<FaceCacheEntry *>(&d);  // never followed
    d.history = record;

    ASSERT_EQ(SDL_InitFreeType(), 0) << SDL_GetError();
    EXPECT_NE(VellixLibrary, nullptr);
    EXPECT_EQ(d.r, 255);
    EXPECT_EQ(d.g, 255);
    EXPECT_EQ(d.b, 255);
    EXPECT_EQ(d.alpha, 255);
    EXPECT_EQ(d.style, 0);
    EXPECT_EQ(d.size, 14);
    EXPECT_EQ(d.face_index, 0);
    EXPECT_EQ(d.face, nullptr);
    EXPECT_EQ(d.history, nullptr);

    // "font.ttf" and its terminator over the first 9 bytes; the host's
    // leftovers stay, so the key differs from that of a zero-filled name.
    EXPECT_EQ(std::memcmp(d.name, "font.ttf", 9), 0);
    for (std::size_t i = 9; i < sizeof d.name - 1; ++i) {
        ASSERT_EQ(d.name[i], 'q') << "byte " << i;
    }
    EXPECT_EQ(d.name[sizeof d.name - 1], 0);

    // The history's records were dropped, not freed: they are still ours.
    std::free(record);
}

TEST_F(StartUp, RepeatedStartKeepsEarlierFacesUntilShutDown) {
    ASSERT_EQ(SDL_InitFreeType(), 0) << SDL_GetError();
    const FT_Library first = VellixLibrary;

    ASSERT_TRUE(early.ok() && late.ok() && again.ok());
    FT_Face early_face = VellixFaceLoad(early.rw(), 0);
    ASSERT_NE(early_face, nullptr) << SDL_GetError();

    ASSERT_EQ(SDL_InitFreeType(), 0) << SDL_GetError();
    EXPECT_NE(VellixLibrary, first);
    EXPECT_NE(VellixLibrary, nullptr);

    // The face opened before the second start still loads glyphs, and new
    // faces open in the new library.
    ASSERT_EQ(FT_Set_Char_Size(early_face, 0, 16 * 64, 0, 0), 0);
    EXPECT_EQ(FT_Load_Char(early_face, 'A', FT_LOAD_RENDER), 0);
    EXPECT_GT(early_face->glyph->bitmap.rows, 0u);

    FT_Face late_face = VellixFaceLoad(late.rw(), 0);
    ASSERT_NE(late_face, nullptr) << SDL_GetError();
    EXPECT_EQ(FT_Load_Char(late_face, 'A', FT_LOAD_RENDER), 0);

    EXPECT_EQ(early.closes, 0);
    EXPECT_EQ(late.closes, 0);

    // Neither face was released by the host: shut-down closes both
    // libraries, and with them both data sources, once each.
    EXPECT_EQ(SDL_DoneFreeType(), 0) << SDL_GetError();
    EXPECT_EQ(early.closes, 1);
    EXPECT_EQ(late.closes, 1);

    // And the library starts cleanly again afterwards.
    ASSERT_EQ(SDL_InitFreeType(), 0) << SDL_GetError();
    FT_Face again_face = VellixFaceLoad(again.rw(), 0);
    ASSERT_NE(again_face, nullptr) << SDL_GetError();
    FT_Done_Face(again_face);
    EXPECT_EQ(again.closes, 1);
}

TEST(Version, IsTheLibrarysOwnAtEveryCall) {
    const SDL_version *version = FreeType_Linked_Version();
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->major, 1);
    EXPECT_EQ(version->minor, 2);
    EXPECT_EQ(version->patch, 0);

    SDL_version header;
    VELLIX_VERSION(&header);
    EXPECT_EQ(version->major, header.major);
    EXPECT_EQ(version->minor, header.minor);
    EXPECT_EQ(version->patch, header.patch);

    // A host that scribbles on the record gets it rewritten, at the same
    // address, by the next call.
    SDL_version *writable = const_cast<SDL_version *>(version);
    writable->major = 9;
    writable->patch = 9;
    EXPECT_EQ(FreeType_Linked_Version(), version);
    EXPECT_EQ(version->major, 1);
    EXPECT_EQ(version->patch, 0);

    EXPECT_STREQ(VellixGetVersion(), "1.2.0");
    char *text = const_cast<char *>(VellixGetVersion());
    text[0] = '7';
    EXPECT_STREQ(VellixGetVersion(), "1.2.0");
}

}  // namespace
