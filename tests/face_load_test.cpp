// Opening faces through data sources: the stream over the source, who
// closes the source and when, and the stream's read and close functions.
#include "recording_source.h"
#include "test_support.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using vtest::RecordingSource;

std::vector<unsigned char> file_bytes(const char *path) {
    std::vector<unsigned char> bytes;
    if (std::FILE *file = std::fopen(path, "rb")) {
        int c;
        while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
        std::fclose(file);
    }
    return bytes;
}

// A stream record as VellixFaceLoad fills it, for calling the stream
// functions directly.
FT_StreamRec stream_over(SDL_RWops *source) {
    FT_StreamRec stream{};
    stream.descriptor.pointer = source;
    stream.read = VellixRead;
    stream.close = VellixClose;
    return stream;
}

// The library is started; the data sources outlive the shut-down.
class FaceLoad : public vtest::LibraryTest {
protected:
    RecordingSource font{FIXTURE_PATH(FIXTURE_FONT)};
};

TEST_F(FaceLoad, FaceReadsThroughItsSourceAndClosesItOnRelease) {
    ASSERT_TRUE(font.ok());
    FT_Face face = VellixFaceLoad(font.rw(), 0);
    ASSERT_NE(face, nullptr) << SDL_GetError();
    EXPECT_STREQ(face->family_name, "Vellix Test");

    const FT_Stream stream = face->stream;
    EXPECT_EQ(stream->descriptor.pointer, font.rw());
    EXPECT_EQ(stream->read, &VellixRead);
    EXPECT_EQ(stream->close, &VellixClose);
    EXPECT_EQ(stream->pathname.pointer, nullptr);
    EXPECT_EQ(stream->size, static_cast<unsigned long>(vtest::file_size(FIXTURE_PATH(FIXTURE_FONT))));
    EXPECT_EQ(stream->memory, face->memory);  // the library's memory manager
    EXPECT_EQ(font.closes, 0);

    // Glyphs are read from the source long after the face was opened.
    const int reads_after_open = font.reads;
    ASSERT_EQ(FT_Set_Char_Size(face, 0, FIXTURE_CRISP_SIZE * 64, 0, 0), 0);
    ASSERT_EQ(FT_Load_Char(face, FIXTURE_PLAIN_CP, FT_LOAD_RENDER), 0);
    EXPECT_GT(font.reads, reads_after_open);

    FT_Done_Face(face);
    EXPECT_EQ(font.closes, 1);
}

struct FailedOpen {
    const char *label;
    const char *path;
    int face_index;
};

// Every failed open reports FreeType's own code for it, and closes the data
// source exactly once, before VellixFaceLoad returns.
TEST_F(FaceLoad, FailedOpenReportsAndClosesTheSourceOnce) {
    const FailedOpen cases[] = {
        {"not a font", FIXTURE_PATH(FIXTURE_NOT_A_FONT), 0},
        {"face index past the collection", FIXTURE_PATH(FIXTURE_FONT_COLLECTION), FIXTURE_COLLECTION_FACES},
        {"face index of a single font", FIXTURE_PATH(FIXTURE_FONT), 1},
    };
    for (const FailedOpen &c : cases) {
        FT_Face probe = nullptr;
        const FT_Error code = FT_New_Face(VellixLibrary, c.path, c.face_index, &probe);
        ASSERT_NE(code, 0) << c.label;

        RecordingSource source(c.path);
        ASSERT_TRUE(source.ok()) << c.label;
        SDL_SetError("stale");
        EXPECT_EQ(VellixFaceLoad(source.rw(), c.face_index), nullptr) << c.label;
        const std::string prefix = "FreeType error " + std::to_string(code) + " : ";
        EXPECT_EQ(std::string(SDL_GetError()).substr(0, prefix.size()), prefix) << c.label;
        EXPECT_EQ(source.closes, 1) << c.label;
    }

    RecordingSource text(FIXTURE_PATH(FIXTURE_NOT_A_FONT));
    EXPECT_EQ(VellixFaceLoad(text.rw(), 0), nullptr);
    EXPECT_STREQ(SDL_GetError(), "FreeType error 2 : unknown file format");
}

TEST_F(FaceLoad, FaceIndexSelectsTheFaceOfACollection) {
    RecordingSource first(FIXTURE_PATH(FIXTURE_FONT_COLLECTION));
    RecordingSource wide(FIXTURE_PATH(FIXTURE_FONT_COLLECTION));
    FT_Face face0 = VellixFaceLoad(first.rw(), 0);
    FT_Face face1 = VellixFaceLoad(wide.rw(), FIXTURE_COLLECTION_WIDE_FACE);
    ASSERT_NE(face0, nullptr) << SDL_GetError();
    ASSERT_NE(face1, nullptr) << SDL_GetError();
    EXPECT_STREQ(face0->family_name, "Vellix Test");
    EXPECT_STREQ(face1->family_name, "Vellix Test Wide");
    EXPECT_EQ(face1->face_index, FIXTURE_COLLECTION_WIDE_FACE);
    FT_Done_Face(face0);
    FT_Done_Face(face1);
    EXPECT_EQ(first.closes, 1);
    EXPECT_EQ(wide.closes, 1);
}

TEST_F(FaceLoad, MissingSourceGivesNullWithoutFreeType) {
    EXPECT_EQ(VellixLoad_Filter(FIXTURE_PATH(FIXTURE_MISSING_FONT)), nullptr);
    SDL_SetError("untouched");
    EXPECT_EQ(VellixFaceLoad(nullptr, 0), nullptr);
    EXPECT_STREQ(SDL_GetError(), "untouched");
}

TEST_F(FaceLoad, SourceHandedOverMidwayIsReadFromItsStart) {
    ASSERT_TRUE(font.ok());
    ASSERT_EQ(SDL_RWseek(font.rw(), 100, SEEK_SET), 100);
    font.seeks.clear();

    FT_Face face = VellixFaceLoad(font.rw(), 0);
    ASSERT_NE(face, nullptr) << SDL_GetError();
    EXPECT_EQ(face->stream->size, static_cast<unsigned long>(vtest::file_size(FIXTURE_PATH(FIXTURE_FONT))));

    // The size is found by going to the end and back; every read after that
    // names its absolute offset.
    ASSERT_GE(font.seeks.size(), 4u);
    EXPECT_EQ(font.seeks[0].whence, SEEK_CUR);
    EXPECT_EQ(font.seeks[1].whence, SEEK_END);
    EXPECT_EQ(font.seeks[2].whence, SEEK_SET);
    EXPECT_EQ(font.seeks[2].offset, 100);
    for (std::size_t i = 3; i < font.seeks.size(); ++i) {
        EXPECT_EQ(font.seeks[i].whence, SEEK_SET) << "seek " << i;
    }
    FT_Done_Face(face);
}

TEST_F(FaceLoad, ReadPositionsThenReadsAtTheOffset) {
    ASSERT_TRUE(font.ok());
    const std::vector<unsigned char> bytes = file_bytes(FIXTURE_PATH(FIXTURE_FONT));
    ASSERT_GT(bytes.size(), 64u);
    FT_StreamRec stream = stream_over(font.rw());

    // A read of zero bytes is a seek: it answers 0 and reads nothing.
    EXPECT_EQ(VellixRead(&stream, 37, nullptr, 0), 0u);
    EXPECT_EQ(font.reads, 0);
    EXPECT_EQ(SDL_RWtell(font.rw()), 37);

    unsigned char buffer[8];
    ASSERT_EQ(VellixRead(&stream, 4, buffer, sizeof buffer), sizeof buffer);
    EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + 8),
              std::vector<unsigned char>(bytes.begin() + 4, bytes.begin() + 12));

    // Near the end the source delivers what is left.
    EXPECT_EQ(VellixRead(&stream, bytes.size() - 3, buffer, sizeof buffer), 3u);
    EXPECT_EQ(buffer[2], bytes.back());
    EXPECT_EQ(font.closes, 0);
}

TEST_F(FaceLoad, FailingSourceReadsNothing) {
    ASSERT_TRUE(font.ok());
    font.fail_reads = true;
    FT_StreamRec stream = stream_over(font.rw());
    unsigned char buffer[16];
    // The source's -1 is a failed read, never a count of 2^64 - 1 bytes.
    EXPECT_EQ(VellixRead(&stream, 0, buffer, sizeof buffer), 0u);

    EXPECT_EQ(VellixFaceLoad(font.rw(), 0), nullptr);
    EXPECT_EQ(std::string(SDL_GetError()).rfind("FreeType error ", 0), 0u) << SDL_GetError();
    EXPECT_EQ(font.closes, 1);
}

TEST_F(FaceLoad, CloseClosesTheSourceAndFreesTheRecord) {
    ASSERT_TRUE(font.ok());
    auto *stream = static_cast<FT_Stream>(std::calloc(1, sizeof(FT_StreamRec)));
    ASSERT_NE(stream, nullptr);
    *stream = stream_over(font.rw());
    VellixClose(stream);  // the record's release is checked by the leak checkers
    EXPECT_EQ(font.closes, 1);
}

// Opening needs a started library; a source handed over without one is
// still closed, so it never leaks.
TEST(FaceLoadStopped, SourceIsClosedWhenTheLibraryIsStopped) {
    ASSERT_EQ(VellixLibrary, nullptr);
    RecordingSource font(FIXTURE_PATH(FIXTURE_FONT));
    ASSERT_TRUE(font.ok());
    EXPECT_EQ(VellixFaceLoad(font.rw(), 0), nullptr);
    EXPECT_EQ(font.closes, 1);
    EXPECT_STREQ(SDL_GetError(), "FreeType error 33 : invalid library handle");
}

// A scratch directory with a FIFO in it.  Should an open of the FIFO block,
// a watchdog opens its other end after two seconds, so that a regression
// fails on its clock instead of hanging the test.
class SpecialFiles : public vtest::LibraryTest {
protected:
    void SetUp() override {
        vtest::LibraryTest::SetUp();
        char pattern[] = "/tmp/vellix-special-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fifo_ = dir_ + "/font.ttf";
        link_ = dir_ + "/link.ttf";
        ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
        ASSERT_EQ(::symlink(FIXTURE_PATH(FIXTURE_FONT), link_.c_str()), 0);
        watchdog_ = std::thread([this] {
            const auto start = std::chrono::steady_clock::now();
            while (!done_) {
                if (std::chrono::steady_clock::now() - start > std::chrono::seconds(2)) {
                    const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    void TearDown() override {
        done_ = true;
        if (watchdog_.joinable()) watchdog_.join();
        vtest::LibraryTest::TearDown();
        ::unlink(link_.c_str());
        ::unlink(fifo_.c_str());
        ::rmdir(dir_.c_str());
    }

    std::string dir_, fifo_, link_;
    std::atomic<bool> done_{false};
    std::thread watchdog_;
};

using Clock = std::chrono::steady_clock;

long long elapsed_ms(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A FIFO, a device or a directory is no font: the default filter answers
// null at once, with the name in SDL's error string, where opening it the
// ordinary way would block on the FIFO.  A link to a regular file is the
// file.
TEST_F(SpecialFiles, DefaultFilterOpensOnlyRegularFiles) {
    const std::string paths[] = {fifo_, "/dev/null", "/dev/zero", dir_};
    for (const std::string &path : paths) {
        const auto start = Clock::now();
        SDL_SetError("stale");
        EXPECT_EQ(VellixFaceLoad_FileFilter(path.c_str()), nullptr) << path;
        EXPECT_LT(elapsed_ms(start), 1000) << path;
        EXPECT_NE(std::string(SDL_GetError()).find(path), std::string::npos) << path << ": " << SDL_GetError();
    }

    SDL_RWops *source = VellixFaceLoad_FileFilter(link_.c_str());
    ASSERT_NE(source, nullptr) << SDL_GetError();
    const std::vector<unsigned char> bytes = file_bytes(FIXTURE_PATH(FIXTURE_FONT));
    std::vector<unsigned char> read(bytes.size() + 1);
    EXPECT_EQ(SDL_RWread(source, read.data(), 1, static_cast<int>(read.size())), static_cast<int>(bytes.size()));
    read.resize(bytes.size());
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(SDL_RWseek(source, 0, SEEK_END), static_cast<int>(bytes.size()));
    SDL_RWclose(source);
}

// One text naming a FIFO must not hang the host: the font can't be opened,
// so the usual fallback draws the rest, and the call returns at once.
TEST_F(SpecialFiles, TextNamingAFifoFallsBackWithinASecond) {
    std::snprintf(SDL_DefaultFont.name, sizeof SDL_DefaultFont.name, "%s", FIXTURE_PATH(FIXTURE_FONT));
    FontDesc desc = vtest::describe(FIXTURE_PATH(FIXTURE_FONT), FIXTURE_CRISP_SIZE);
    SDL_Surface *surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 24, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_NE(surface, nullptr);
    const std::string text = "A\x08\x20" + fifo_ +
                             "\x01"
                             "A";
    const auto start = Clock::now();
    vtest::StdoutCapture out;
    EXPECT_EQ(SDL_RenderTextUTF8(surface, 2, 16, text.c_str(), &desc, nullptr), 0);
    EXPECT_LT(elapsed_ms(start), 1000);
    EXPECT_EQ(out.take(), "Can`t find font " + fifo_ + " - using default\n");
    SDL_FreeSurface(surface);
}

}  // namespace
