// Faces that the face cache opens with the default load filter read their
// font file from memory, one copy per file shared by its faces; everything a
// host can observe stays as it was with the file read through the filter's
// data source.
#include "counting_source.h"
#include "recording_source.h"
#include "test_support.h"

#include "fonts/face_load.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using vellix::detail::font_files_in_memory;

// The default filter under another address: the face cache then takes the
// path of a host's own filter, through a data source, as it did for every
// filter before fonts were read from memory.
SDL_RWops *same_as_default(const char *name) { return VellixFaceLoad_FileFilter(name); }

struct Outcome {
    int result;
    std::string error;
    std::string printed;
    long long glyph_sum;  // coverage of 'A' in the face, -1 without a face
};

Outcome resolve(const FontDesc &wanted) {
    FontDesc desc = wanted;
    SDL_SetError("stale");
    vtest::StdoutCapture capture;
    Outcome outcome{VellixGetFontFace(&desc), SDL_GetError(), capture.take(), -1};
    if (outcome.result == 0) {
        const GlyphCacheEntry *glyph = VellixGetGlyph(&desc, FT_Get_Char_Index(desc.face->face, FIXTURE_PLAIN_CP));
        outcome.glyph_sum = 0;
        if (glyph)
            for (unsigned i = 0; i < glyph->bitmap.rows * static_cast<unsigned>(glyph->bitmap.pitch); ++i)
                outcome.glyph_sum += glyph->bitmap.buffer[i] * (i + 1);
    }
    return outcome;
}

// A scratch directory with an empty file, a FIFO and a copy of a fixture.
class FontFiles : public vtest::LibraryTest {
protected:
    void SetUp() override {
        vtest::LibraryTest::SetUp();
        char pattern[] = "/tmp/vellix-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        empty_ = dir_ + "/empty.ttf";
        fifo_ = dir_ + "/fifo.ttf";
        copy_ = dir_ + "/copy.ttf";
        std::FILE *file = std::fopen(empty_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
        ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
        ASSERT_TRUE(copy_file(FIXTURE_PATH(FIXTURE_FONT), copy_));
    }
    void TearDown() override {
        vtest::LibraryTest::TearDown();
        EXPECT_EQ(font_files_in_memory(), 0u) << "shut-down lets every file go";
        for (const std::string &path : {empty_, fifo_, copy_, copy_ + ".new"}) ::unlink(path.c_str());
        ::rmdir(dir_.c_str());
    }

    static bool copy_file(const char *from, const std::string &to) {
        std::FILE *in = std::fopen(from, "rb");
        std::FILE *out = std::fopen(to.c_str(), "wb");
        bool ok = in && out;
        char buffer[4096];
        std::size_t got;
        while (ok && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok = std::fwrite(buffer, 1, got, out) == got;
        if (in) std::fclose(in);
        if (out && std::fclose(out) != 0) ok = false;
        return ok;
    }

    std::string dir_, empty_, fifo_, copy_;
};

// Every answer, SDL error string, message and glyph is the one the same
// file gives through the filter's data source, for fonts that open and for
// every way of failing.
TEST_F(FontFiles, CacheAnswersAsThroughTheFiltersDataSource) {
    const struct {
        const char *what;
        std::string path;
        int face_index;
    } cases[] = {
        {"font", FIXTURE_PATH(FIXTURE_FONT), 0},
        {"collection, second face", FIXTURE_PATH(FIXTURE_FONT_COLLECTION), FIXTURE_COLLECTION_WIDE_FACE},
        {"face index past the collection", FIXTURE_PATH(FIXTURE_FONT_COLLECTION), FIXTURE_COLLECTION_FACES},
        {"not a font", FIXTURE_PATH(FIXTURE_NOT_A_FONT), 0},
        {"not scalable", FIXTURE_PATH(FIXTURE_FONT_BITMAP), 0},
        {"missing file", FIXTURE_PATH(FIXTURE_MISSING_FONT), 0},
        {"empty file", empty_, 0},
        {"FIFO", fifo_, 0},
        {"directory", dir_, 0},
        {"device", "/dev/zero", 0},
        {"empty name", "", 0},
    };
    for (const auto &c : cases) {
        FontDesc desc = vtest::describe(c.path.c_str(), FIXTURE_CRISP_SIZE);
        desc.face_index = c.face_index;

        VellixLoad_Filter = same_as_default;
        const Outcome through_source = resolve(desc);
        SDL_DoneFreeType();
        ASSERT_EQ(SDL_InitFreeType(), 0);
        VellixLoad_Filter = VellixFaceLoad_FileFilter;
        const Outcome from_memory = resolve(desc);

        EXPECT_EQ(from_memory.result, through_source.result) << c.what;
        EXPECT_EQ(from_memory.error, through_source.error) << c.what;
        EXPECT_EQ(from_memory.printed, through_source.printed) << c.what;
        EXPECT_EQ(from_memory.glyph_sum, through_source.glyph_sum) << c.what;
        EXPECT_EQ(font_files_in_memory(), from_memory.result == 0 ? 1u : 0u)
            << c.what << ": a failed open lets its file go";
        SDL_DoneFreeType();
        ASSERT_EQ(SDL_InitFreeType(), 0);
    }
}

// The faces of one file share one copy of it, which FreeType reads in place;
// each face keeps its own stream record.
TEST_F(FontFiles, FacesOfOneFileShareItsBytes) {
    FontDesc small = vtest::describe(FIXTURE_PATH(FIXTURE_FONT_COLLECTION), 14);
    FontDesc large = vtest::describe(FIXTURE_PATH(FIXTURE_FONT_COLLECTION), 15);
    FontDesc wide = vtest::describe(FIXTURE_PATH(FIXTURE_FONT_COLLECTION), 14);
    wide.face_index = FIXTURE_COLLECTION_WIDE_FACE;
    FontDesc other = vtest::describe(FIXTURE_PATH(FIXTURE_FONT), 14);
    for (FontDesc *desc : {&small, &large, &wide, &other}) ASSERT_EQ(VellixGetFontFace(desc), 0) << SDL_GetError();

    const FT_Stream stream = small.face->face->stream;
    EXPECT_NE(stream->base, nullptr);
    EXPECT_EQ(stream->read, nullptr) << "FreeType reads memory, no function";
    EXPECT_EQ(stream->size, static_cast<unsigned long>(vtest::file_size(FIXTURE_PATH(FIXTURE_FONT_COLLECTION))));
    for (const FontDesc *desc : {&large, &wide}) {
        EXPECT_NE(desc->face->face->stream, stream);
        EXPECT_EQ(desc->face->face->stream->base, stream->base);
    }
    EXPECT_NE(other.face->face->stream->base, stream->base);
    EXPECT_EQ(font_files_in_memory(), 2u);
    EXPECT_STREQ(wide.face->face->family_name, "Vellix Test Wide");
}

// A file replaced on disk is a new file for the faces opened after that;
// the faces opened before keep reading what they read.
TEST_F(FontFiles, ReplacedFileIsReadAnew) {
    FontDesc before = vtest::describe(copy_.c_str(), 14);
    ASSERT_EQ(VellixGetFontFace(&before), 0) << SDL_GetError();
    ASSERT_TRUE(copy_file(FIXTURE_PATH(FIXTURE_FONT_NOKERN), copy_ + ".new"));
    ASSERT_EQ(std::rename((copy_ + ".new").c_str(), copy_.c_str()), 0);

    FontDesc after = vtest::describe(copy_.c_str(), 15);
    ASSERT_EQ(VellixGetFontFace(&after), 0) << SDL_GetError();
    EXPECT_NE(after.face->face->stream->base, before.face->face->stream->base);
    EXPECT_EQ(font_files_in_memory(), 2u);
    EXPECT_NE(before.face->kerning, 0);
    EXPECT_EQ(after.face->kerning, 0);
    EXPECT_NE(VellixGetGlyph(&before, FT_Get_Char_Index(before.face->face, FIXTURE_PLAIN_CP)), nullptr);
}

// A host's own filter, and a host opening faces itself with the default
// filter, still get faces that read through the data source.
TEST_F(FontFiles, DataSourcesStayForHostsAndTheirFilters) {
    {
        vtest::CountingFilter filter;
        FontDesc desc = vtest::describe(FIXTURE_PATH(FIXTURE_FONT), FIXTURE_CRISP_SIZE);
        ASSERT_EQ(VellixGetFontFace(&desc), 0) << SDL_GetError();
        EXPECT_EQ(desc.face->face->stream->read, &VellixRead);
        const int reads = filter.total_reads();
        EXPECT_NE(VellixGetGlyph(&desc, FT_Get_Char_Index(desc.face->face, FIXTURE_PLAIN_CP)), nullptr);
        EXPECT_GT(filter.total_reads(), reads) << "glyphs are read through the host's source";
        EXPECT_EQ(font_files_in_memory(), 0u);
    }
    FT_Face face = VellixFaceLoad(VellixFaceLoad_FileFilter(FIXTURE_PATH(FIXTURE_FONT)), 0);
    ASSERT_NE(face, nullptr) << SDL_GetError();
    EXPECT_EQ(face->stream->read, &VellixRead);
    EXPECT_EQ(font_files_in_memory(), 0u);
    FT_Done_Face(face);
}

}  // namespace
