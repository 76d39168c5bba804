// Shut-down: everything the library accumulated is released, in order, and
// the library starts again from empty caches.
#include "test_support.h"
#include "counting_source.h"

#include <string>
#include <vector>

namespace {

using vtest::CountingFilter;
using vtest::describe;

class ShutdownTest : public vtest::LibraryTest {};

SDL_Surface *make_surface() {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 32, 0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu);
}

// Resolves desc and caches glyphs 0 to count - 1 on its face.
FaceCacheEntry *face_with_glyphs(FontDesc &desc, Uint32 count) {
    EXPECT_EQ(VellixGetFontFace(&desc), 0) << desc.name << ": " << SDL_GetError();
    if (!desc.face) return nullptr;
    for (Uint32 index = 0; index < count; ++index) EXPECT_NE(VellixGetGlyph(&desc, index), nullptr);
    return desc.face;
}

// Each data source is closed while its face is released, so what the
// library holds at that moment shows the order: a face goes after its own
// glyphs and while it still heads the list; newer faces go before older
// ones; the scratch surface after the faces; faces the host opened itself
// last, by FreeType's own shut-down.
TEST_F(ShutdownTest, ReleasesInOrder) {
    CountingFilter filter;
    FontDesc older = describe(FIXTURE_PATH(FIXTURE_FONT), 14);
    FontDesc newer = describe(FIXTURE_PATH(FIXTURE_FONT), 16);
    FaceCacheEntry *older_entry = face_with_glyphs(older, 3);
    FaceCacheEntry *newer_entry = face_with_glyphs(newer, 3);
    ASSERT_TRUE(older_entry && newer_entry);
    FT_Face host_face = VellixFaceLoad(VellixLoad_Filter(FIXTURE_PATH(FIXTURE_FONT_NOKERN)), 0);
    ASSERT_NE(host_face, nullptr);
    SDL_Surface *scratch = make_surface();
    ASSERT_NE(scratch, nullptr);
    VellixCharSurface = scratch;  // as compositing would have left it
    const FT_Library library = VellixLibrary;

    EXPECT_EQ(SDL_DoneFreeType(), 0) << SDL_GetError();

    ASSERT_EQ(filter.calls(), 3);
    EXPECT_TRUE(filter.all_closed_once());
    const vtest::SourceRecord &older_source = filter.source(0);
    const vtest::SourceRecord &newer_source = filter.source(1);
    const vtest::SourceRecord &host_source = filter.source(2);
    EXPECT_EQ(newer_source.close_order, 0);
    EXPECT_EQ(older_source.close_order, 1);
    EXPECT_EQ(host_source.close_order, 2);

    EXPECT_EQ(newer_source.cache_at_close, newer_entry) << "a face is released while its entry heads the list";
    EXPECT_EQ(newer_source.head_glyphs_at_close, nullptr) << "its glyphs go first";
    EXPECT_EQ(older_source.cache_at_close, older_entry) << "the newer entry is gone before the older face";
    EXPECT_EQ(older_source.head_glyphs_at_close, nullptr);
    EXPECT_EQ(newer_source.char_surface_at_close, scratch) << "the scratch surface goes after the faces";
    EXPECT_EQ(older_source.char_surface_at_close, scratch);
    EXPECT_EQ(newer_source.library_at_close, library);

    EXPECT_EQ(host_source.cache_at_close, nullptr);
    EXPECT_EQ(host_source.char_surface_at_close, nullptr);
    EXPECT_EQ(host_source.library_at_close, library) << "a host's own face goes with FreeType";

    EXPECT_EQ(SDL_FaceCache, nullptr);
    EXPECT_EQ(VellixCharSurface, nullptr);
    EXPECT_EQ(VellixLibrary, nullptr);
}

TEST_F(ShutdownTest, EmptyLibraryOnlyClosesFreeType) {
    EXPECT_EQ(SDL_DoneFreeType(), 0) << SDL_GetError();
    EXPECT_EQ(VellixLibrary, nullptr);
    EXPECT_EQ(SDL_FaceCache, nullptr);
    EXPECT_EQ(VellixCharSurface, nullptr);
}

// A shut-down without a running library is FreeType's refusal of a null
// handle, reported like any error on closing.
TEST_F(ShutdownTest, SecondShutDownReportsFreeTypesAnswer) {
    ASSERT_EQ(SDL_DoneFreeType(), 0);
    VellixError(FT_Err_Invalid_Library_Handle);
    const std::string expected = SDL_GetError();
    SDL_SetError("untouched");
    EXPECT_EQ(SDL_DoneFreeType(), -1);
    EXPECT_EQ(SDL_GetError(), expected);
    EXPECT_EQ(VellixLibrary, nullptr);
}

TEST_F(ShutdownTest, RestartBeginsWithEmptyCaches) {
    CountingFilter filter;
    FontDesc desc = describe(FIXTURE_PATH(FIXTURE_FONT), 14);
    ASSERT_NE(face_with_glyphs(desc, 2), nullptr);
    VellixCharSurface = make_surface();
    ASSERT_EQ(SDL_DoneFreeType(), 0);

    ASSERT_EQ(SDL_InitFreeType(), 0) << SDL_GetError();
    EXPECT_EQ(SDL_FaceCache, nullptr);
    EXPECT_EQ(VellixCharSurface, nullptr);
    desc.face = nullptr;  // it dangles after a shut-down
    FaceCacheEntry *again = face_with_glyphs(desc, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(filter.calls(), 2) << "the font is opened anew";
    EXPECT_EQ(vtest::face_list(), std::vector<FaceCacheEntry *>{again});
    EXPECT_EQ(vtest::glyph_list(again).size(), 1u);
    EXPECT_EQ(SDL_DoneFreeType(), 0);
    EXPECT_TRUE(filter.all_closed_once());
}

// Faces cached before a repeated start-up stay usable, and the next
// shut-down closes them and both FreeType libraries.
TEST_F(ShutdownTest, RepeatedStartUpIsClosedWhole) {
    CountingFilter filter;
    FontDesc first = describe(FIXTURE_PATH(FIXTURE_FONT), 14);
    ASSERT_NE(face_with_glyphs(first, 1), nullptr);
    const FT_Library first_library = VellixLibrary;
    ASSERT_EQ(SDL_InitFreeType(), 0);
    ASSERT_NE(VellixLibrary, first_library);

    EXPECT_NE(VellixGetGlyph(&first, 5), nullptr) << "a face of the earlier library stays usable";
    FontDesc second = describe(FIXTURE_PATH(FIXTURE_FONT), 16);
    ASSERT_NE(face_with_glyphs(second, 1), nullptr);

    EXPECT_EQ(SDL_DoneFreeType(), 0) << SDL_GetError();
    EXPECT_TRUE(filter.all_closed_once());
    EXPECT_EQ(SDL_FaceCache, nullptr);
    EXPECT_EQ(VellixLibrary, nullptr);
}

// Start, draw, stop, start, draw, stop: the run that the leak check watches.
TEST(Lifecycle, StartDrawStopStartStop) {
    SDL_Surface *surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 200, 40, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u);
    ASSERT_NE(surface, nullptr);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(SDL_InitFreeType(), 0) << SDL_GetError();
        FontDesc plain = describe(FIXTURE_PATH(FIXTURE_FONT), 14);
        FontDesc dejavu = describe(VELLIX_DEJAVU_SANS, 13 + round);
        dejavu.style = STYLE_BOLD | STYLE_ITALIC | STYLE_UNDERLINE;
        EXPECT_EQ(SDL_RenderTextASCII(surface, 2, 20, "AVA W.p\xE9", &plain, nullptr), 0);
        EXPECT_EQ(SDL_RenderTextASCII(surface, 2, 30, "Lifecycle, twice.", &dejavu, nullptr), 0);
        ASSERT_EQ(VellixGetFontFace(&dejavu), 0);
        for (Uint32 index = 0; index < 300; ++index) VellixGetGlyph(&dejavu, index);
        FontDesc missing = describe(FIXTURE_MISSING_FONT, 14);
        EXPECT_EQ(VellixGetFontFace(&missing), -1);
        FontDesc bitmap = describe(FIXTURE_PATH(FIXTURE_FONT_BITMAP), 14);
        {
            vtest::StdoutCapture quiet;
            EXPECT_EQ(VellixGetFontFace(&bitmap), -1);
        }
        if (round == 0) VellixFaceLoad(VellixFaceLoad_FileFilter(FIXTURE_PATH(FIXTURE_FONT_TALL)), 0);
        EXPECT_EQ(SDL_DoneFreeType(), 0) << SDL_GetError();
        EXPECT_EQ(SDL_FaceCache, nullptr);
        EXPECT_EQ(VellixCharSurface, nullptr);
    }
    SDL_FreeSurface(surface);
}

}  // namespace
