// Opening faces through SDL data sources and FreeType streams.
#include "core/common.h"

#include <cstdio>
#include <cstdlib>

#include FT_SYSTEM_H

extern "C" VELLIX_API SDL_RWops *VellixFaceLoad_FileFilter(const char *name) {
    return SDL_RWFromFile(name, "rb");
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
