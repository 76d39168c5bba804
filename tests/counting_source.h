// A load filter that opens font files like the default one but wraps each
// data source so that a test can count, per source, the reads FreeType makes
// and the times the source is closed, and can look at the library's state
// at the moment of each close.
#pragma once

#include "vellix.h"

#include <cstring>
#include <string>
#include <vector>

namespace vtest {

struct SourceRecord {
    std::string name;          // the name the filter was given
    const char *name_pointer;  // where that name lived
    bool opened = false;       // the filter returned a data source
    int reads = 0;             // reads of one byte or more
    int closes = 0;
    // The library's state when the source was closed.
    FaceCacheEntry *cache_at_close = nullptr;
    GlyphCacheEntry *head_glyphs_at_close = nullptr;
    SDL_Surface *char_surface_at_close = nullptr;
    FT_Library library_at_close = nullptr;
    int close_order = -1;  // 0 for the first source closed, and so on
};

class CountingFilter {
public:
    // Installs the filter; the previous one comes back on destruction.
    CountingFilter() : previous_(VellixLoad_Filter), generation_(++generations_) {
        active_ = this;
        VellixLoad_Filter = &CountingFilter::filter;
    }
    ~CountingFilter() {
        VellixLoad_Filter = previous_;
        active_ = nullptr;
    }
    CountingFilter(const CountingFilter &) = delete;
    CountingFilter &operator=(const CountingFilter &) = delete;

    int calls() const { return static_cast<int>(sources_.size()); }
    const SourceRecord &source(int i) const { return sources_.at(static_cast<std::size_t>(i)); }
    int total_reads() const {
        int reads = 0;
        for (const auto &s : sources_) reads += s.reads;
        return reads;
    }
    // Whether every data source handed out has been closed exactly once.
    bool all_closed_once() const {
        for (const auto &s : sources_)
            if (s.opened && s.closes != 1) return false;
        return true;
    }
    // The newest source handed out was closed exactly once (or none was).
    bool newest_closed_once() const {
        return sources_.empty() || !sources_.back().opened || sources_.back().closes == 1;
    }
    int open_sources() const {
        int open = 0;
        for (const auto &s : sources_) open += s.opened && s.closes == 0;
        return open;
    }

private:
    struct Wrapped {
        SDL_RWops *inner;
        std::size_t record;
        unsigned generation;  // of the filter that handed the source out
    };

    // The record of a source, or null when the filter that handed it out is
    // gone (a source may outlive it, to the shut-down after the test).
    static SourceRecord *record_of(SDL_RWops *ops) {
        const auto *wrapped = static_cast<Wrapped *>(ops->hidden.unknown.data1);
        if (!active_ || active_->generation_ != wrapped->generation) return nullptr;
        return &active_->sources_[wrapped->record];
    }
    static SDL_RWops *inner_of(SDL_RWops *ops) { return static_cast<Wrapped *>(ops->hidden.unknown.data1)->inner; }

    static SDL_RWops *filter(const char *name) {
        CountingFilter &self = *active_;
        SourceRecord record;
        record.name = name;
        record.name_pointer = name;
        SDL_RWops *inner = SDL_RWFromFile(name, "rb");
        record.opened = inner != nullptr;
        self.sources_.push_back(record);
        if (!inner) return nullptr;
        SDL_RWops *ops = SDL_AllocRW();
        ops->hidden.unknown.data1 = new Wrapped{inner, self.sources_.size() - 1, self.generation_};
        ops->seek = [](SDL_RWops *o, int offset, int whence) { return SDL_RWseek(inner_of(o), offset, whence); };
        ops->read = [](SDL_RWops *o, void *p, int size, int n) {
            SourceRecord *r = record_of(o);
            if (r && size * n > 0) ++r->reads;
            return SDL_RWread(inner_of(o), p, size, n);
        };
        ops->write = [](SDL_RWops *, const void *, int, int) { return -1; };
        ops->close = [](SDL_RWops *o) {
            if (SourceRecord *r = record_of(o)) {
                r->closes++;
                r->cache_at_close = SDL_FaceCache;
                r->head_glyphs_at_close = SDL_FaceCache ? SDL_FaceCache->glyphs : nullptr;
                r->char_surface_at_close = VellixCharSurface;
                r->library_at_close = VellixLibrary;
                r->close_order = active_->closed_++;
            }
            auto *wrapped = static_cast<Wrapped *>(o->hidden.unknown.data1);
            SDL_RWclose(wrapped->inner);
            delete wrapped;
            SDL_FreeRW(o);
            return 0;
        };
        return ops;
    }

    static inline CountingFilter *active_ = nullptr;
    static inline unsigned generations_ = 0;
    VellixLoadFilterFunc previous_;
    unsigned generation_;
    std::vector<SourceRecord> sources_;
    int closed_ = 0;
};

// The entries of SDL_FaceCache, newest first.
inline std::vector<FaceCacheEntry *> face_list() {
    std::vector<FaceCacheEntry *> list;
    for (FaceCacheEntry *e = SDL_FaceCache; e; e = e->next) list.push_back(e);
    return list;
}

// The glyph entries of a face entry, newest first.
inline std::vector<GlyphCacheEntry *> glyph_list(const FaceCacheEntry *face) {
    std::vector<GlyphCacheEntry *> list;
    for (GlyphCacheEntry *g = face->glyphs; g; g = g->next) list.push_back(g);
    return list;
}

}  // namespace vtest
