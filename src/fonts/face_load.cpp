// Opening faces through SDL data sources and FreeType streams.
#include "core/common.h"

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include FT_SYSTEM_H

// A font name comes from text, so it may name anything: a FIFO or a
// terminal would block the open (or FreeType's first read) forever, and a
// directory or device is no font either.  The file is therefore opened
// without blocking and checked after opening, on the very file opened, so
// nothing can be swapped in between the check and the use; only a regular
// file goes on to SDL, read through stdio exactly as SDL_RWFromFile(name,
// "rb") reads it.  Anything else is a font that can't be opened.
extern "C" VELLIX_API SDL_RWops *VellixFaceLoad_FileFilter(const char *name) {
    // SDL refuses these itself, with its own message, and opens nothing.
    if (!name || !*name) return SDL_RWFromFile(name, "rb");

    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        SDL_SetError("Couldn't open %s", name);
        return nullptr;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        SDL_SetError("Couldn't open %s: not a regular file", name);
        return nullptr;
    }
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

extern "C" {
VELLIX_API VellixLoadFilterFunc VellixLoad_Filter = VellixFaceLoad_FileFilter;
}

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
