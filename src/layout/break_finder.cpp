// Break opportunities found in windows before each overflow, with the same
// verdicts as libunibreak over the whole text (break_finder.h).
#include "layout/break_finder.h"

#include <linebreak.h>
extern "C" {
#include <linebreakdef.h>
}

#include <cstring>

namespace vellix::detail {
namespace {

constexpr Uint32 kLibunibreakEnd = 0xFFFF;
constexpr Uint32 kLetter = 0x41;  // A, alphabetic in every language's table
constexpr Uint32 kPlanes = 0x110000;

// The first window reaches this many characters before the overflow; each
// widening doubles it.
constexpr std::size_t kFirstWindow = 4;

// libunibreak's classes of the code points, read from its own tables once:
// the basic plane in a table, the rest by a search of its ranges.
class Classes {
public:
    Classes() {
        init_linebreak();
        std::memset(basic_, LBP_XX, sizeof basic_);
        for (const LineBreakProperties *p = lb_prop_default; p->prop != LBP_Undefined; ++p, ++ranges_) {
            if (p->prop == LBP_RI && p->start < first_indicator_) first_indicator_ = p->start;
            for (Uint32 c = p->start; c <= p->end && c < 0x10000; ++c) basic_[c] = static_cast<Uint8>(p->prop);
        }
    }

    // The class libunibreak gives c without a language's table.
    int of(Uint32 c) const {
        if (c < 0x10000) return basic_[c];
        std::size_t low = 0, high = ranges_;
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if (lb_prop_default[mid].end < c) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        return low < ranges_ && lb_prop_default[low].start <= c ? lb_prop_default[low].prop : LBP_XX;
    }

    bool indicator(Uint32 c) const { return c >= first_indicator_ && of(c) == LBP_RI; }

private:
    Uint8 basic_[0x10000];
    std::size_t ranges_ = 0;
    Uint32 first_indicator_ = kPlanes;
};

const Classes &classes() {
    static const Classes table;
    return table;
}

// The language's own table, found as libunibreak finds it: the first
// whose name starts the language.
const LineBreakProperties *language_table(const char *language) {
    if (!language) return nullptr;
    for (const LineBreakPropertiesLang *m = lb_prop_lang_map; m->lang; ++m)
        if (std::strncmp(language, m->lang, m->namelen) == 0) return m->lbp;
    return nullptr;
}

// The class libunibreak gives the code point it is handed: the language's
// table first, then its default one.
int class_of(Uint32 c, const void *table) {
    for (const auto *p = static_cast<const LineBreakProperties *>(table); p && p->prop != LBP_Undefined && c >= p->start; ++p)
        if (c <= p->end) return p->prop;
    return classes().of(c);
}

// Classes that libunibreak's pair table takes as they come, or that it
// resolves to one of those by the language alone.  Combining marks take
// the class of the character before them, and spaces are remembered, so
// neither is ordinary.
bool ordinary(int k) {
    switch (k) {
    case LBP_CM:
    case LBP_SP:
    case LBP_Undefined:
        return false;
    case LBP_AI:
    case LBP_CJ:
    case LBP_SA:
    case LBP_SG:
    case LBP_XX:
        return true;
    default:
        return k <= LBP_RI;
    }
}

bool mandatory(int k) { return k == LBP_BK || k == LBP_CR || k == LBP_LF || k == LBP_NL; }

}  // namespace

Uint32 code_point_for_breaking(Uint32 c) {
    // U+FFFF, of unknown class, resolves to the alphabetic one.
    if (c == kLibunibreakEnd) return kLetter;
    // Regional indicators are handed over as letters: two of them (a
    // flag) stay together, as they should, and break from what is around
    // them as a word does.
    if (classes().indicator(c)) return kLetter;
    return c;
}

BreakFinder::BreakFinder(Char *chars, std::size_t count, const char *language)
    : chars_(chars), count_(count), language_(language), language_table_(language_table(language)) {}

BreakFinder::~BreakFinder() {
    std::free(window_);
    std::free(verdicts_);
}

bool BreakFinder::fresh_at(std::size_t at) const {
    if (at == 0) return true;
    const int k = class_of(code_point_for_breaking(chars_[at].code_point), language_table_);
    // After a line end libunibreak starts a new line as it starts the text.
    if (mandatory(k)) return true;
    return ordinary(k) && class_of(code_point_for_breaking(chars_[at - 1].code_point), language_table_) == k;
}

bool BreakFinder::find(std::size_t from, std::size_t to) {
    const std::size_t through = to < count_ ? to + 1 : count_;
    const std::size_t length = through - from;
    if (length == 0) return true;
    if (length > capacity_) {
        auto *window = static_cast<Uint32 *>(std::realloc(window_, length * sizeof(Uint32)));
        if (window) window_ = window;
        auto *verdicts = static_cast<char *>(std::realloc(verdicts_, length));
        if (verdicts) verdicts_ = verdicts;
        if (!window || !verdicts) {
            SDL_OutOfMemory();
            return false;
        }
        capacity_ = length;
    }
    for (std::size_t i = 0; i < length; ++i) window_[i] = code_point_for_breaking(chars_[from + i].code_point);
    set_linebreaks_utf32(reinterpret_cast<const utf32_t *>(window_), length, language_, verdicts_);
    for (std::size_t i = from; i < to; ++i) chars_[i].breaks = verdicts_[i - from];
    spent_ += length;
    return true;
}

bool BreakFinder::last_before(Uint32 first, Uint32 end, Uint32 &out) {
    static_assert(sizeof(Uint32) == sizeof(utf32_t), "libunibreak's code points are 32 bits");
    out = end;
    std::size_t known = end;  // the verdicts for [known, end) are known
    std::size_t reach = kFirstWindow;
    while (known > first) {
        std::size_t from = 0;
        if (!whole_) {
            // A fresh start at or before reach characters back.
            from = known > reach ? known - reach : 0;
            std::size_t looked = 0;
            while (from > 0 && !fresh_at(from)) --from, ++looked;
            spent_ += looked;
            // Windows that would cost more than the whole text give way
            // to one call over it, kept for the lines after.
            if (spent_ + (known - from) > count_) {
                if (!find(0, count_)) return false;
                whole_ = true;
                from = 0;
            } else if (!find(from, known)) {
                return false;
            }
        }
        const std::size_t low = from > first ? from : first;
        for (std::size_t k = known; k > low; --k) {
            const std::size_t j = k - 1;
            // No line starts inside a cluster.
            if (chars_[j].breaks == LINEBREAK_ALLOWBREAK && (j + 1 >= count_ || !chars_[j + 1].continues)) {
                out = static_cast<Uint32>(j);
                return true;
            }
        }
        known = low;
        reach *= 2;
    }
    return true;
}

}  // namespace vellix::detail
