// Opening faces through SDL data sources and FreeType streams.
#include "fonts/face_load.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include FT_SYSTEM_H

namespace vellix::detail {
namespace {

// A font name comes from text, so it may name anything: a FIFO or a
// terminal would block the open (or FreeType's first read) forever, and a
// directory or device is no font either.  The file is therefore opened
// without blocking and checked after opening, on the very file opened, so
// nothing can be swapped in between the check and the use.  Answers the
// descriptor of a regular file, with its status, or -1 with SDL's error
// string set.
int open_regular_file(const char *name, struct stat &status) {
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        SDL_SetError("Couldn't open %s", name);
        return -1;
    }
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        SDL_SetError("Couldn't open %s: not a regular file", name);
        return -1;
    }
    return fd;
}

// The data source over a checked regular file, read through stdio exactly
// as SDL_RWFromFile(name, "rb") reads it; takes the descriptor over.
SDL_RWops *source_over(int fd, const char *name) {
    // Regular files never block; clear the flag all the same so the stream
    // behaves as one opened the ordinary way.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    std::FILE *file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        SDL_SetError("Couldn't open %s", name);
        return nullptr;
    }
    SDL_RWops *source = SDL_RWFromFP(file, 1);
    if (!source) (void)std::fclose(file);  // read-only: nothing to lose on close
    return source;
}

}  // namespace
}  // namespace vellix::detail

// Only a regular file goes on to SDL; anything else is a font that can't be
// opened.
extern "C" VELLIX_API SDL_RWops *VellixFaceLoad_FileFilter(const char *name) {
    using namespace vellix::detail;
    // SDL refuses these itself, with its own message, and opens nothing.
    if (!name || !*name) return SDL_RWFromFile(name, "rb");

    struct stat status;
    const int fd = open_regular_file(name, status);
    return fd < 0 ? nullptr : source_over(fd, name);
}

extern "C" {
VELLIX_API VellixLoadFilterFunc VellixLoad_Filter = VellixFaceLoad_FileFilter;
}

namespace {

// Opens face face_index of the font a stream reads, reporting FreeType's
// error; the stream belongs to FreeType from here on, opened or not.
FT_Face open_stream_face(FT_Stream stream, int face_index) {
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    FT_Face face = nullptr;
    const FT_Error error = FT_Open_Face(VellixLibrary, &args, face_index, &face);
    if (error) {
        VellixError(error);
        return nullptr;
    }
    return face;
}

}  // namespace

// Ownership: from here on the data source belongs to the stream record.
// When FT_Open_Face succeeds the stream belongs to the face and FreeType
// closes it when the face is released; when it fails FreeType has closed the
// stream before returning.  Either way VellixClose is the one place where
// the data source is closed and the record freed.
extern "C" VELLIX_API FT_Face VellixFaceLoad(SDL_RWops *source, int face_index) {
    if (!source) return nullptr;
    if (!VellixLibrary) {
        // Without a library FreeType refuses the call before it takes the
        // stream over, so the source would never be closed.
        SDL_RWclose(source);
        VellixError(FT_Err_Invalid_Library_Handle);
        return nullptr;
    }

    auto *stream = static_cast<FT_Stream>(std::calloc(1, sizeof(FT_StreamRec)));
    if (!stream) {
        SDL_RWclose(source);
        return nullptr;
    }
    stream->base = nullptr;
    stream->pos = 0;
    stream->descriptor.pointer = source;
    stream->pathname.pointer = nullptr;
    stream->read = VellixRead;
    stream->close = VellixClose;
    // memory is the library's memory manager, which only FreeType can reach
    // through its opaque library record: FT_Open_Face stores it in the stream
    // as it takes the stream over.
    stream->memory = nullptr;

    // Reads address absolute offsets, so a source handed over in the middle
    // is still read from its start; its end offset is the stream's size.
    const int current = SDL_RWseek(source, 0, SEEK_CUR);
    const int end = SDL_RWseek(source, 0, SEEK_END);
    SDL_RWseek(source, current, SEEK_SET);
    stream->size = static_cast<unsigned long>(end);

    return open_stream_face(stream, face_index);
}

extern "C" VELLIX_API unsigned long VellixRead(FT_Stream stream, unsigned long offset,
                                               unsigned char *buffer, unsigned long count) {
    auto *source = static_cast<SDL_RWops *>(stream->descriptor.pointer);
    SDL_RWseek(source, static_cast<int>(offset), SEEK_SET);
    // FreeType reads zero bytes to seek and takes a nonzero answer for a
    // failed seek.
    if (count == 0) return 0;
    const int got = SDL_RWread(source, buffer, 1, static_cast<int>(count));
    // A data source reports errors as a negative count: that is a failed
    // read, never a huge unsigned one.
    return got > 0 ? static_cast<unsigned long>(got) : 0;
}

extern "C" VELLIX_API void VellixClose(FT_Stream stream) {
    SDL_RWclose(static_cast<SDL_RWops *>(stream->descriptor.pointer));
    std::free(stream);
}

// ---- font files in memory ---------------------------------------------------------

namespace vellix::detail {
namespace {

// One font file held in memory for the faces the face cache opened from it.
// A file is known by its device and inode, and by its size and modification
// time as well, so that a file rewritten in place is read anew for the faces
// opened after that (the faces opened before keep what they read).
struct FontFile {
    FontFile *next;
    dev_t device;
    ino_t inode;
    off_t size;
    struct timespec modified;
    unsigned char *data;
    std::size_t length;
    bool mapped;          // data is mapped; otherwise it was read into the heap
    unsigned long faces;  // the open streams over data
};

// The files held now, newest first: as many as distinct font files in use.
FontFile *font_files = nullptr;

bool same_file(const FontFile &file, const struct stat &status) {
    return file.device == status.st_dev && file.inode == status.st_ino && file.size == status.st_size &&
           file.modified.tv_sec == status.st_mtim.tv_sec && file.modified.tv_nsec == status.st_mtim.tv_nsec;
}

// The whole file read into the heap, for where it can't be mapped.
unsigned char *read_whole(int fd, std::size_t length) {
    auto *data = static_cast<unsigned char *>(std::malloc(length));
    if (!data) return nullptr;
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, data + done, length - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    if (done == length) return data;
    std::free(data);
    return nullptr;
}

// The file behind fd in memory, shared with the faces already reading it,
// with one more face counted; null when it can't be had.
//
// A mapping is private and read-only, and no face writes to it.  If another
// program truncates the file under it, reading the pages past the new end
// raises SIGBUS, as it does for every program whose FreeType maps its fonts
// (FT_New_Face does): font files are replaced, not truncated in place, by
// the tools that install them, and a replaced file keeps its old pages for
// the mapping.
FontFile *hold_file(int fd, const struct stat &status) {
    for (FontFile *file = font_files; file; file = file->next) {
        if (same_file(*file, status)) {
            ++file->faces;
            return file;
        }
    }
    if (status.st_size <= 0) return nullptr;
    const auto length = static_cast<std::size_t>(status.st_size);
    if (static_cast<off_t>(length) != status.st_size) return nullptr;

    auto *file = static_cast<FontFile *>(std::calloc(1, sizeof(FontFile)));
    if (!file) return nullptr;
    void *mapped = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped != MAP_FAILED) {
        file->data = static_cast<unsigned char *>(mapped);
        file->mapped = true;
    } else {
        file->data = read_whole(fd, length);
        if (!file->data) {
            std::free(file);
            return nullptr;
        }
    }
    file->device = status.st_dev;
    file->inode = status.st_ino;
    file->size = status.st_size;
    file->modified = status.st_mtim;
    file->length = length;
    file->faces = 1;
    file->next = font_files;
    font_files = file;
    return file;
}

void release_file(FontFile *file) {
    if (--file->faces > 0) return;
    for (FontFile **link = &font_files; *link; link = &(*link)->next) {
        if (*link == file) {
            *link = file->next;
            break;
        }
    }
    if (file->mapped) {
        ::munmap(file->data, file->length);
    } else {
        std::free(file->data);
    }
    std::free(file);
}

// The close function of a stream over a file in memory: FreeType calls it
// when it releases the face, or when the open fails.
void close_file_stream(FT_Stream stream) {
    release_file(static_cast<FontFile *>(stream->descriptor.pointer));
    std::free(stream);
}

}  // namespace

// The stream is FreeType's memory stream in all but its owner: base is the
// file's bytes and there is no read function, so FreeType reads the font in
// place, while the stream record belongs to the face as VellixFaceLoad's do
// and its close function is where the file is let go.  The face cache
// releases faces exactly as before, and a face FreeType closes at its own
// shut-down lets its file go too.
FT_Face open_font_file(const char *name, int face_index) {
    if (!name || !*name || !VellixLibrary) return VellixFaceLoad(VellixFaceLoad_FileFilter(name), face_index);

    struct stat status;
    const int fd = open_regular_file(name, status);
    if (fd < 0) return nullptr;
    FontFile *file = hold_file(fd, status);
    if (!file) return VellixFaceLoad(source_over(fd, name), face_index);
    ::close(fd);

    auto *stream = static_cast<FT_Stream>(std::calloc(1, sizeof(FT_StreamRec)));
    if (!stream) {
        release_file(file);
        return nullptr;
    }
    stream->base = file->data;
    stream->size = static_cast<unsigned long>(file->length);
    stream->pos = 0;
    stream->descriptor.pointer = file;
    stream->pathname.pointer = nullptr;
    stream->read = nullptr;
    stream->close = close_file_stream;
    stream->memory = nullptr;  // FT_Open_Face sets the library's

    // When the open fails FreeType has closed the stream, and so let the
    // file go.
    return open_stream_face(stream, face_index);
}

unsigned long font_files_in_memory() {
    unsigned long count = 0;
    for (const FontFile *file = font_files; file; file = file->next) ++count;
    return count;
}

}  // namespace vellix::detail
