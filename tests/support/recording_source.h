// An SDL data source over a file that records what is done to it: how often
// it is closed, read and positioned.  The record of the data source lives as
// long as the RecordingSource, not only until it is closed, so a second close
// is counted instead of touching freed memory.
#pragma once

#include "SDL.h"

#include <cstdio>
#include <vector>

namespace vtest {

class RecordingSource {
public:
    struct Seek {
        int offset;
        int whence;
    };

    // Opens path for reading; ok() tells whether it could be opened.
    explicit RecordingSource(const char *path) : file_(SDL_RWFromFile(path, "rb")) {
        ops_.seek = seek;
        ops_.read = read;
        ops_.write = write;
        ops_.close = close;
        ops_.type = 0;
        ops_.hidden.unknown.data1 = this;
    }
    ~RecordingSource() {
        if (file_) SDL_RWclose(file_);
    }
    RecordingSource(const RecordingSource &) = delete;
    RecordingSource &operator=(const RecordingSource &) = delete;

    bool ok() const { return file_ != nullptr; }
    SDL_RWops *rw() { return &ops_; }

    int closes = 0;
    int reads = 0;
    bool fail_reads = false;  // every read answers -1, as a failing source does
    std::vector<Seek> seeks;

private:
    static RecordingSource *self(SDL_RWops *ops) {
        return static_cast<RecordingSource *>(ops->hidden.unknown.data1);
    }
    static int SDLCALL seek(SDL_RWops *ops, int offset, int whence) {
        RecordingSource *s = self(ops);
        s->seeks.push_back({offset, whence});
        return s->file_ ? SDL_RWseek(s->file_, offset, whence) : -1;
    }
    static int SDLCALL read(SDL_RWops *ops, void *ptr, int size, int maxnum) {
        RecordingSource *s = self(ops);
        ++s->reads;
        if (s->fail_reads || !s->file_) return -1;
        return SDL_RWread(s->file_, ptr, size, maxnum);
    }
    static int SDLCALL write(SDL_RWops *, const void *, int, int) { return -1; }
    static int SDLCALL close(SDL_RWops *ops) {
        RecordingSource *s = self(ops);
        ++s->closes;
        if (s->file_) SDL_RWclose(s->file_);
        s->file_ = nullptr;
        return 0;
    }

    SDL_RWops ops_{};
    SDL_RWops *file_;
};

// The size of a file in bytes, -1 when it can't be opened.
inline long file_size(const char *path) {
    std::FILE *file = std::fopen(path, "rb");
    if (!file) return -1;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    return size;
}

}  // namespace vtest
