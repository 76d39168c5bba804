// The shared text walk: tags, face choice and the fallback to the default.
#include "text/text_walk.h"
#include "core/messages.h"
#include "core/teardown.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace vellix::detail {
namespace {

void free_records(FontChangeRecord *record) {
    while (record) {
        FontChangeRecord *next = record->next;
        std::free(record);
        record = next;
    }
}

// The units of a tag before its face index (or, without one, before its
// name): introducer, flags and the style, size, opacity and colour
// parameters its flags select.
std::size_t units_before_face_index(unsigned flags) {
    std::size_t length = 2;
    if (flags & TAG_STYLE) length += 2;
    if (flags & TAG_SIZE) length += 2;
    if (flags & TAG_ALPHA) length += 1;
    if (flags & TAG_COLOR) length += 3;
    return length;
}

// The units of an undo record: introducer, flags, the parameters its flags
// select and, with a name, the name up to its closing U+0001.
std::size_t record_units(const FontChangeRecord &record) {
    const unsigned flags = unit_value(&record.units[1]) & 0xFFu;
    std::size_t length = units_before_face_index(flags);
    if (flags & TAG_FACE_INDEX) length += 1;
    if (flags & TAG_NAME) {
        while (unit_value(&record.units[length]) != 0x0001) ++length;
        ++length;
    }
    return length;
}

// A swap of the font changes the face index too, which the name tag's undo
// record doesn't restore: a step back past that tag would bring the old
// name back with the default's face index, and fail on a font with fewer
// faces.  The newest of the top pushed records that restores a name, when
// no newer one restores a face index, is replaced by one that restores the
// face index before the swap as well (the one in force at that tag, since
// no change of it since is still open).  Face indexes a tag can't carry
// (outside 0 to 254) stay as they are.
void restore_face_index_with_name(FontChangeRecord **head, std::size_t pushed, Sint32 face_index) {
    if (face_index < 0 || face_index > 254) return;
    for (FontChangeRecord **link = head; *link && pushed > 0; link = &(*link)->next, --pushed) {
        FontChangeRecord &record = **link;
        const unsigned flags = unit_value(&record.units[1]) & 0xFFu;
        if (flags & TAG_FACE_INDEX) return;
        if (!(flags & TAG_NAME)) continue;
        const std::size_t length = record_units(record);
        const std::size_t before_name = units_before_face_index(flags);
        auto *replaced = static_cast<FontChangeRecord *>(
            std::malloc(offsetof(FontChangeRecord, units) + (length + 1) * sizeof(Uint16)));
        if (!replaced) return;
        replaced->next = record.next;
        std::memcpy(replaced->units, record.units, before_name * sizeof(Uint16));
        store_unit(&replaced->units[1], flags | TAG_FACE_INDEX);
        store_unit(&replaced->units[before_name], static_cast<unsigned>(face_index) + 1);
        std::memcpy(replaced->units + before_name + 1, record.units + before_name,
                    (length - before_name) * sizeof(Uint16));
        std::free(*link);
        *link = replaced;
        return;
    }
}

// The one buffer kept between walks (the library runs on one thread), null
// while a walk holds it or none was kept; released at shut-down.  A walk
// inside a walk (from a host's message function, say) allocates its own.
WorkBuffer *kept_buffer = nullptr;
bool kept_release_registered = false;

void release_kept_buffer() {
    std::free(kept_buffer);
    kept_buffer = nullptr;
    kept_release_registered = false;
}

FontDesc &take_buffer(WorkBuffer &own) {
    WorkBuffer *buffer = kept_buffer;
    kept_buffer = nullptr;
    if (!buffer) {
        buffer = static_cast<WorkBuffer *>(std::malloc(sizeof(WorkBuffer)));
        if (!buffer) buffer = &own;
        // Nothing is known of the name's bytes yet.
        buffer->dirty = sizeof buffer->desc.name;
    }
    return buffer->desc;
}

inline WorkBuffer &buffer_of(FontDesc &work) {
    static_assert(offsetof(WorkBuffer, desc) == 0, "a working copy converts to its buffer");
    return *reinterpret_cast<WorkBuffer *>(&work);
}

// The key's bytes that lie before the name.
constexpr std::size_t kKeyBeforeName = offsetof(FontDesc, name) - offsetof(FontDesc, size);
constexpr std::size_t kAfterName = offsetof(FontDesc, name) + sizeof(FontDesc::name);

}  // namespace

// The source's key is digested here, once: the working copy's key is the
// same, its name's bytes past the extent set to zero rather than copied.
TextWalk::TextWalk(const FontDesc &src, WalkMessages messages, WalkRules rules)
    : work(take_buffer(own_)), messages_(messages), rules_(rules) {
    key_digest_ = digest_key(src);
    key_digested_ = true;
    name_bytes_ = key_digest_.extent > kKeyBeforeName ? key_digest_.extent - kKeyBeforeName : 0;
    WorkBuffer &buffer = buffer_of(work);
    std::memcpy(&work, &src, offsetof(FontDesc, name) + name_bytes_);
    if (buffer.dirty > name_bytes_) std::memset(work.name + name_bytes_, 0, buffer.dirty - name_bytes_);
    std::memcpy(reinterpret_cast<unsigned char *>(&work) + kAfterName,
                reinterpret_cast<const unsigned char *>(&src) + kAfterName, sizeof(FontDesc) - kAfterName);
    buffer.dirty = name_bytes_;
}

TextWalk::~TextWalk() {
    WorkBuffer &buffer = buffer_of(work);
    if (&buffer == &own_) return;
    buffer.dirty = name_written_ ? sizeof work.name : name_bytes_;
    if (kept_buffer) {
        std::free(&buffer);
        return;
    }
    kept_buffer = &buffer;
    if (!kept_release_registered) {
        kept_release_registered = true;
        release_at_shut_down(release_kept_buffer);
    }
}

// A push leaves a new head whose next is the old head; a step back leaves
// the old head's successor.  Telling them apart this way needs no knowledge
// of the tag's syntax.
int TextWalk::take_tag(const Uint16 *tag) {
    FontChangeRecord *const before = work.history;
    name_written_ = true;
    const int used = VellixFormatTagProc(tag, &work, 1);
    FontChangeRecord *const after = work.history;
    if (after != before) {
        if (after && after->next == before) {
            ++pushed_;
        } else if (pushed_ > 0) {
            --pushed_;
        }
    }
    key_checked_ = false;
    key_digested_ = false;
    ++changes_;
    // The processor always consumes a tag that starts with U+0008; stepping
    // on by at least one unit keeps the walk finite whatever it answers.
    return used > 0 ? used : 1;
}

// The face cache's entry for the key is found by the key's digest, which is
// taken once per change of the key, so that neither the reuse of the working
// copy's face nor the lookup reads all 8200 bytes of the key.  A face handed
// in with the source (or the default) may be anything, an entry of the cache
// or not: it is reused when it is the cache's entry for the key, or when its
// whole key equals the working copy's.
FaceCacheEntry *TextWalk::resolve_face(bool &looked_up) {
    looked_up = false;
    if (!key_digested_) {
        key_digest_ = digest_key(work);
        key_digested_ = true;
    }
    FaceCacheEntry *const cached = find_face(work, key_digest_);
    if (work.face && (work.face == cached || (!face_found_ && same_font_key(work, work.face->key)))) {
        key_checked_ = true;
        return work.face;
    }
    looked_up = true;
    ++changes_;
    work.face = cached;
    if (cached || (get_font_face(work, key_digest_) == 0 && work.face)) {
        key_checked_ = true;
        face_found_ = true;
        return work.face;
    }

    if (rules_.swap_font_only && swap_font()) {
        key_checked_ = true;
        return work.face;
    }
    fall_back();
    // The default's own face is taken as it is, without comparing keys; the
    // next character compares them again.
    key_checked_ = false;
    if (work.face) return work.face;
    if (VellixGetFontFace(&work) == 0 && work.face) {
        key_checked_ = true;
        face_found_ = true;
        return work.face;
    }
    if (messages_ == WalkMessages::drawing) {
        message("Permanent font error !\n");
    } else {
        message("Permanent font error !");
    }
    return nullptr;
}

// Only the font changes: the name (all its bytes) and the face index become
// the default's, so the description keeps its size, colour, opacity, style
// and history, and the records the text pushed stay where a step back finds
// them (the one that restores the name then restores the face index too).
// The message is the one a full fallback prints.  Returns whether that
// font opens; if not, the caller falls back in full (the message is not
// printed again).
bool TextWalk::swap_font() {
    print_fallback();
    const Sint32 face_index = work.face_index;
    name_written_ = true;
    std::memcpy(work.name, SDL_DefaultFont.name, sizeof work.name);
    work.face_index = SDL_DefaultFont.face_index;
    work.face = nullptr;
    key_digested_ = false;
    face_found_ = false;
    if (VellixGetFontFace(&work) == 0 && work.face) {
        face_found_ = true;
        if (face_index != work.face_index) restore_face_index_with_name(&work.history, pushed_, face_index);
        return true;
    }
    swapped_ = true;
    return false;
}

void TextWalk::print_fallback() {
    const int name_length = static_cast<int>(sizeof work.name);
    if (messages_ == WalkMessages::drawing) {
        message("Can`t find font %.*s - using default\n", name_length, work.name);
    } else {
        message("Can`t find font %.*s - using default", name_length, work.name);
    }
}

// The working copy becomes the default description.  Its history does not
// come along: records the default may carry stay the default's alone, so
// none is popped or freed twice.  The records the text pushed are released
// here, since nothing can reach them afterwards.
void TextWalk::fall_back() {
    if (!swapped_) print_fallback();
    swapped_ = false;

    for (; pushed_ > 0 && work.history; --pushed_) {
        FontChangeRecord *const record = work.history;
        work.history = record->next;
        std::free(record);
    }
    pushed_ = 0;
    // What is left below them came with the source (only the first fallback
    // finds any); it is released when the call ends well.
    if (!orphaned_) orphaned_ = work.history;

    name_written_ = true;
    std::memcpy(&work, &SDL_DefaultFont, sizeof work);
    work.history = nullptr;
    key_digested_ = false;
    face_found_ = false;
}

void TextWalk::finish(FontDesc *dst) {
    if (dst) {
        std::memcpy(dst, &work, sizeof work);
    } else {
        const int unended = VellixClearFontChangeHistory(&work);
        if (unended != 0) message("Invalid font change tagging - %d unended tag(s) !\n", unended);
    }
    free_records(orphaned_);
    orphaned_ = nullptr;
}

void TextWalk::discard(FontDesc *dst, const FontDesc *src) {
    if (dst && dst == src) {
        dst->history = work.history;
    } else {
        VellixClearFontChangeHistory(&work);
    }
    work.history = nullptr;
    free_records(orphaned_);
    orphaned_ = nullptr;
}

// Only a fallback leads to -1, so the source's surviving records are all
// kept aside by then, and the records the text pushed are released.
void TextWalk::abandon(FontDesc *dst, const FontDesc *src) {
    if (dst && dst == src) {
        dst->history = orphaned_;
    } else {
        free_records(orphaned_);
    }
    orphaned_ = nullptr;
}

}  // namespace vellix::detail
