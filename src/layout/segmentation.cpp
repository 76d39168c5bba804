// ICU's break iterators over a prepared text's characters (segmentation.h).
#include "layout/segmentation.h"

#include "core/teardown.h"

#include <unicode/uloc.h>

#include <cstring>

namespace vellix::detail {
namespace {

constexpr Uint32 kReplacement = 0xFFFD;

// One opened iterator per kind and locale, cloned for each text.  A few
// languages are all a program uses; past that many, the oldest kept one
// makes room.
constexpr int kKept = 16;

struct Kept {
    SegmentKind kind;
    char locale[ULOC_FULLNAME_CAPACITY];
    UBreakIterator *iterator;
};

Kept kept[kKept];
int kept_count = 0;
int next_replaced = 0;

UBreakIteratorType type_of(SegmentKind kind) {
    switch (kind) {
    case SegmentKind::line:
        return UBRK_LINE;
    case SegmentKind::grapheme:
        return UBRK_CHARACTER;
    case SegmentKind::word:
        break;
    }
    return UBRK_WORD;
}

// ICU's locale ID for a BCP 47 language tag ("zh-Hant-TW" is
// "zh_Hant_TW"); a name ICU can't read as a tag is handed over as it is.
// Grapheme clusters have no tailoring: they always use the root's rules.
void locale_of(SegmentKind kind, const char *language, char (&locale)[ULOC_FULLNAME_CAPACITY]) {
    locale[0] = '\0';
    if (!language || kind == SegmentKind::grapheme) return;
    UErrorCode status = U_ZERO_ERROR;
    int32_t parsed = 0;
    const int32_t length = uloc_forLanguageTag(language, locale, ULOC_FULLNAME_CAPACITY, &parsed, &status);
    if (U_SUCCESS(status) && status != U_STRING_NOT_TERMINATED_WARNING && length > 0 &&
        language[parsed] == '\0')
        return;
    const std::size_t size = std::strlen(language);
    if (size >= ULOC_FULLNAME_CAPACITY) {
        locale[0] = '\0';
        return;
    }
    std::memcpy(locale, language, size + 1);
}

// A new iterator of the kind for the locale, with no text yet: a clone of
// the kept one, which is opened first if need be.  Null when ICU fails.
UBreakIterator *clone_for(SegmentKind kind, const char *locale) {
    const UBreakIterator *model = nullptr;
    for (int k = 0; k < kept_count && !model; ++k)
        if (kept[k].kind == kind && std::strcmp(kept[k].locale, locale) == 0) model = kept[k].iterator;
    UErrorCode status = U_ZERO_ERROR;
    if (!model) {
        UBreakIterator *opened = ubrk_open(type_of(kind), locale, nullptr, 0, &status);
        if (U_FAILURE(status)) return nullptr;
        int slot = kept_count;
        if (kept_count < kKept) {
            ++kept_count;
        } else {
            slot = next_replaced;
            next_replaced = (next_replaced + 1) % kKept;
            ubrk_close(kept[slot].iterator);
        }
        kept[slot].kind = kind;
        std::memcpy(kept[slot].locale, locale, std::strlen(locale) + 1);
        kept[slot].iterator = opened;
        model = opened;
        release_at_shut_down(free_segmentation);
    }
    UBreakIterator *clone = ubrk_clone(model, &status);
    if (U_FAILURE(status)) {
        if (clone) ubrk_close(clone);
        return nullptr;
    }
    return clone;
}

}  // namespace

void free_segmentation() {
    for (int k = 0; k < kept_count; ++k) ubrk_close(kept[k].iterator);
    kept_count = 0;
    next_replaced = 0;
}

Segmenter::Segmenter(const Char *chars, std::size_t count, SegmentKind kind, const char *language)
    : chars_(chars), count_(static_cast<Uint32>(count)), kind_(kind), language_(language) {}

Segmenter::~Segmenter() {
    if (iterator_) ubrk_close(iterator_);
    std::free(units_);
    std::free(unit_of_char_);
    std::free(char_of_unit_);
}

// Hands the code points to a fresh iterator, in one pass: the maps
// between units and characters are made only once a character outside the
// basic plane comes.  Anything that isn't a Unicode scalar value goes over
// as U+FFFD.
bool Segmenter::open() {
    if (state_ != State::closed) return state_ == State::open;
    state_ = State::failed;
    const std::size_t count = count_;
    units_ = static_cast<UChar *>(std::malloc((count + 1) * sizeof *units_));
    if (!units_) {
        SDL_OutOfMemory();
        return false;
    }
    // The maps, once made (the members own them).
    Sint32 *unit_of_char = nullptr;
    Uint32 *char_of_unit = nullptr;
    // Most text lies below the surrogates: one unit a character, no maps,
    // copied in a loop of its own until the first character that doesn't.
    Uint32 first = 0;
    {
        UChar *const out = units_;
        const Char *const in = chars_;
        while (first < count && in[first].code_point < 0xD800) {
            out[first] = static_cast<UChar>(in[first].code_point);
            ++first;
        }
    }
    Sint32 u = static_cast<Sint32>(first);
    for (Uint32 i = first; i < count_; ++i) {
        Uint32 c = chars_[i].code_point;
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
        if (c >= 0x10000 && !char_of_unit) {
            // Room for two units a character, and the maps so far (one
            // unit a character until here).
            auto *units = static_cast<UChar *>(std::realloc(units_, (2 * count + 1) * sizeof *units_));
            if (units) units_ = units;
            unit_of_char_ = unit_of_char = static_cast<Sint32 *>(std::malloc((count + 1) * sizeof *unit_of_char));
            char_of_unit_ = char_of_unit = static_cast<Uint32 *>(std::malloc((2 * count + 1) * sizeof *char_of_unit));
            if (!units || !unit_of_char || !char_of_unit) {
                SDL_OutOfMemory();
                return false;
            }
            for (Uint32 k = 0; k < i; ++k) {
                unit_of_char[k] = static_cast<Sint32>(k);
                char_of_unit[k] = k;
            }
        }
        if (!char_of_unit) {
            units_[u++] = static_cast<UChar>(c);
            continue;
        }
        unit_of_char[i] = u;
        if (c >= 0x10000) {
            c -= 0x10000;
            char_of_unit[u] = i;
            units_[u++] = static_cast<UChar>(0xD800 + (c >> 10));
            char_of_unit[u] = i;
            units_[u++] = static_cast<UChar>(0xDC00 + (c & 0x3FF));
        } else {
            char_of_unit[u] = i;
            units_[u++] = static_cast<UChar>(c);
        }
    }
    if (char_of_unit) {
        unit_of_char[count_] = u;
        char_of_unit[u] = count_;
    }
    unit_count_ = u;

    char locale[ULOC_FULLNAME_CAPACITY];
    locale_of(kind_, language_, locale);
    iterator_ = clone_for(kind_, locale);
    UErrorCode status = U_ZERO_ERROR;
    if (iterator_) ubrk_setText(iterator_, units_, unit_count_, &status);
    if (!iterator_ || U_FAILURE(status)) {
        SDL_SetError("ICU could not segment the text: %s", u_errorName(status));
        return false;
    }
    state_ = State::open;
    return true;
}

// Between ICU's offsets (from base_) and character indices.
Uint32 Segmenter::to_char(Sint32 unit) const {
    unit += base_;
    return char_of_unit_ ? char_of_unit_[unit] : static_cast<Uint32>(unit);
}

Sint32 Segmenter::to_unit(Uint32 i) const {
    return (unit_of_char_ ? unit_of_char_[i] : static_cast<Sint32>(i)) - base_;
}

void Segmenter::restart(Uint32 boundary) {
    answered_ = false;
    if (boundary > count_ || !open()) return;
    base_ = 0;
    base_ = to_unit(boundary);
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(iterator_, units_ + base_, unit_count_ - base_, &status);
    if (U_FAILURE(status)) {
        SDL_SetError("ICU could not segment the text: %s", u_errorName(status));
        state_ = State::failed;
    }
}

// ICU's rule status of the boundary it last found tells a mandatory break;
// it is asked only when wanted.
bool Segmenter::mandatory() {
    if (!answered_ || kind_ != SegmentKind::line) return false;
    const int32_t status = ubrk_getRuleStatus(iterator_);
    return status >= UBRK_LINE_HARD && status < UBRK_LINE_HARD_LIMIT;
}

Uint32 Segmenter::preceding(Uint32 i) {
    answered_ = false;
    if (i == 0 || count_ == 0) return 0;
    if (i > count_) i = count_;
    if (!open()) return i - 1;
    const int32_t unit = ubrk_preceding(iterator_, to_unit(i));
    if (unit == UBRK_DONE) return to_char(0);
    answered_ = true;
    return to_char(unit);
}

Uint32 Segmenter::following(Uint32 i) {
    answered_ = false;
    if (i >= count_) return count_;
    if (!open()) return i + 1;
    const int32_t unit = ubrk_following(iterator_, to_unit(i));
    if (unit == UBRK_DONE) return count_;
    answered_ = true;
    return to_char(unit);
}

bool Segmenter::is_boundary(Uint32 i) {
    answered_ = false;
    if (i == 0 || count_ == 0) return true;
    if (i > count_) i = count_;
    if (!open()) return true;
    if (!ubrk_isBoundary(iterator_, to_unit(i))) return false;
    answered_ = true;
    return true;
}

}  // namespace vellix::detail
