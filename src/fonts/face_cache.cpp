// The face cache: one opened face per font key, with its pixel metrics.
#include "fonts/face_cache.h"
#include "fonts/face_load.h"
#include "core/messages.h"

#include "core/font_desc.h"
#include "core/host_code.h"
#include "fonts/glyph_effects.h"

#include <cstdlib>
#include <cstring>

extern "C" {
VELLIX_API FaceCacheEntry *SDL_FaceCache = nullptr;
}

namespace vellix::detail {
namespace {

// A face entry being built.  Until release() hands it over, destruction
// frees everything acquired so far, so every failure of the open leaves no
// partial entry behind.  Nothing is linked before release().
class PendingEntry {
public:
    PendingEntry() : record_(static_cast<FaceRecord *>(std::calloc(1, sizeof(FaceRecord)))) {}
    ~PendingEntry() {
        if (!record_) return;
        if (record_->entry.face) FT_Done_Face(record_->entry.face);
        std::free(record_);
    }
    PendingEntry(const PendingEntry &) = delete;
    PendingEntry &operator=(const PendingEntry &) = delete;

    FaceCacheEntry *get() const { return record_ ? &record_->entry : nullptr; }
    FaceCacheEntry *release() {
        FaceCacheEntry *entry = get();
        record_ = nullptr;
        return entry;
    }

private:
    FaceRecord *record_;
};

// >> 6 on a signed 26.6 value is an arithmetic shift: it rounds toward minus
// infinity, so (v + 63) >> 6 rounds up.
inline Sint32 pixels_up(FT_Pos v) { return static_cast<Sint32>((v + 63) >> 6); }

// The metrics come from the face's global bounding box and its height
// field, scaled by the size just set, and never from its ascender and
// descender.
void compute_metrics(FaceCacheEntry &entry) {
    const FT_Face face = entry.face;
    const FT_Fixed y_scale = face->size->metrics.y_scale;
    entry.bold_offset = entry.key.size / 20 + 1;
    // The underline rounds down, and is never thinner than one pixel.
    const Sint32 underline = static_cast<Sint32>(FT_MulFix(face->underline_thickness, y_scale) >> 6);
    entry.underline_height = underline > 0 ? underline : 1;
    entry.ascent = pixels_up(FT_MulFix(face->bbox.yMax, y_scale));
    entry.descent = pixels_up(FT_MulFix(face->bbox.yMin, y_scale));
    entry.height = entry.ascent - entry.descent + 1;
    entry.line_skip = pixels_up(FT_MulFix(face->height, y_scale));
    entry.kerning = static_cast<Sint32>(face->face_flags & FT_FACE_FLAG_KERNING);
}

// Opens a new, unlinked entry for desc's font key; null when no face can be
// had (each failure has been reported as its kind asks by then).
FaceCacheEntry *open_entry(const FontDesc &desc, const KeyDigest &digest) {
    PendingEntry pending;
    FaceCacheEntry *entry = pending.get();
    if (!entry) return nullptr;
    copy_font_key(entry->key, desc);
    face_record(entry)->key_digest = digest;

    // The filter gets the description's own name field.  With the default
    // filter the face reads its file from memory instead of through the
    // data source the filter would make; the file is opened and checked the
    // same way, and fails with the same reports.  No host code runs then.
    if (VellixLoad_Filter == VellixFaceLoad_FileFilter) {
        entry->face = open_font_file(desc.name, desc.face_index);
    } else {
        SDL_RWops *source = nullptr;
        {
            const HostCode in_filter("a load filter");
            source = VellixLoad_Filter(desc.name);
        }
        entry->face = VellixFaceLoad(source, desc.face_index);
    }
    if (!entry->face) return nullptr;

    if (!FT_IS_SCALABLE(entry->face)) {
        // The precision only bounds a name that fills its field unterminated.
        message("Font %.*s is not scalable !", VELLIX_NAME_SIZE, desc.name);
        return nullptr;
    }

    const FT_Error error = FT_Set_Char_Size(entry->face, 0, static_cast<FT_F26Dot6>(desc.size) * 64, 0, 0);
    if (error) {
        VellixError(error);
        return nullptr;
    }

    compute_metrics(*entry);
    return pending.release();
}

}  // namespace

namespace {

// Most texts meet a few hundred distinct pairs; past this many slots the
// pairs are asked of FreeType every time instead of growing the table.
constexpr Uint32 kMaxKernSlots = 1u << 16;

Sint32 ask_kerning(FT_Face face, Uint32 left, Uint32 right) {
    FT_Vector kern{0, 0};
    FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &kern);
    return static_cast<Sint32>(kern.x >> 6);
}

}  // namespace

Sint32 kerning_pixels(FaceCacheEntry *face, Uint32 left, Uint32 right) {
    KernIndex &table = face_record(face)->kern_pairs;
    const KernSlot key{left, right, 0, 1};
    if (const KernSlot *hit = find_slot(table, key)) return hit->pixels;
    const Sint32 pixels = ask_kerning(face->face, left, right);
    if (reserve_slot(table, 256, kMaxKernSlots)) insert_slot(table, KernSlot{left, right, pixels, 1});
    return pixels;
}

namespace {
unsigned long generation = 1;
}  // namespace

unsigned long face_cache_generation() { return generation; }

void free_face_cache() {
    ++generation;
    while (FaceCacheEntry *entry = SDL_FaceCache) {
        free_glyphs(entry);
        free_effect_glyphs(entry);
        FaceRecord *record = face_record(entry);
        // The client's data may read the face, so it goes first.
        if (record->client.finalizer) record->client.finalizer(record->client.data);
        // Closing the face closes its stream, whose close function closes
        // the data source (or lets go of the file in memory) and frees the
        // stream record.
        FT_Done_Face(entry->face);
        SDL_FaceCache = entry->next;
        for (Uint32 *page : record->char_pages) std::free(page);
        free_slots(record->kern_pairs);
        std::free(record);
    }
}

// The lookup compares whole font keys as raw bytes, newest entry first,
// through their digests: equal digests and equal bytes up to the extent are
// equal keys.  An entry is created only after the walk has found none, so
// there is at most one per key.  On failure neither the list nor desc's face
// changes.
FaceCacheEntry *find_face(const FontDesc &desc, const KeyDigest &digest) {
    const unsigned char *key = key_bytes(desc);
    for (FaceCacheEntry *entry = SDL_FaceCache; entry; entry = entry->next) {
        if (same_digested_key(key, digest, reinterpret_cast<const unsigned char *>(&entry->key),
                              face_record(entry)->key_digest))
            return entry;
    }
    return nullptr;
}

int get_font_face(FontDesc &desc, const KeyDigest &digest) {
    FaceCacheEntry *entry = find_face(desc, digest);
    if (!entry) {
        entry = open_entry(desc, digest);
        if (!entry) return -1;
        entry->next = SDL_FaceCache;
        SDL_FaceCache = entry;
    }
    desc.face = entry;
    return 0;
}

}  // namespace vellix::detail

extern "C" VELLIX_API int VellixGetFontFace(FontDesc *desc) {
    using namespace vellix::detail;
    return get_font_face(*desc, digest_key(*desc));
}
