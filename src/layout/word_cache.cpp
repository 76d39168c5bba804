// The face entry's cache of shaped words.
#include "layout/word_cache.h"

#include "fonts/slot_table.h"
#include "layout/prepared_text.h"

#include <cstring>
#include <new>

namespace vellix::detail {

namespace {

// The properties a set of kept words was shaped with.
struct WordProperties {
    hb_script_t script;
    hb_language_t language;
    bool right_to_left;
    Uint32 fruitless;  // whole runs in a row that gave no word to keep
};

constexpr Uint16 kSafeStart = 1;
constexpr Uint16 kSafeEnd = 2;

// One kept word: its code points at keys[key_at], its glyphs (when safe at
// both ends) at glyphs[glyph_at], for the properties properties[props].
// length 0: an empty slot.
struct WordSlot {
    Uint32 hash;
    Uint32 key_at;
    Uint32 glyph_at;
    Uint16 length;
    Uint16 glyph_count;
    Uint16 props;
    Uint16 safe;  // kSafeStart | kSafeEnd

    // For the slot table: slots are placed by hash; finding one compares
    // its code points too (WordCache::find).
    bool empty() const { return length == 0; }
    bool same_key(const WordSlot &other) const {
        return hash == other.hash && length == other.length && props == other.props;
    }
    Uint32 home(Uint32 capacity) const { return hash & (capacity - 1); }
};

// The words start again empty past this many, or when their code points
// and glyphs take more than kMaxWordBytes; a text of a few thousand words
// of prose has a few hundred distinct ones.  Whole runs (find_run) are
// kept apart, within bounds of their own, so that a stream of new lines
// never crowds the words out.
constexpr Uint32 kMaxWords = 2048;
constexpr std::size_t kMaxWordBytes = std::size_t{192} * 1024;
constexpr Uint32 kMaxRuns = 512;
constexpr std::size_t kMaxRunBytes = std::size_t{128} * 1024;
constexpr Uint32 kFirstSlots = 256;
// Distinct scripts, directions and languages remembered before they are
// all forgotten.
constexpr std::size_t kMaxProperties = 64;

// Kept keys and their glyphs, found by hash, up to max_entries of them and
// max_bytes of keys and glyphs; past either bound the pool starts again
// empty.
class KeptPool {
public:
    KeptPool(Uint32 max_entries, std::size_t max_bytes) : max_entries_(max_entries), max_bytes_(max_bytes) {}
    ~KeptPool() { free_slots(table_); }
    KeptPool(const KeptPool &) = delete;
    KeptPool &operator=(const KeptPool &) = delete;

    // Forgets the entries, keeping the storage.
    void clear() {
        if (table_.slots) std::memset(table_.slots, 0, table_.capacity * sizeof(WordSlot));
        table_.count = 0;
        keys_.clear();
        glyphs_.clear();
    }

    const WordSlot *find(const Uint32 *text, Uint32 length, Uint32 props, Uint32 hash) const {
        if (!table_.capacity) return nullptr;
        const WordSlot key{hash, 0, 0, static_cast<Uint16>(length), 0, static_cast<Uint16>(props), 0};
        const Uint32 mask = table_.capacity - 1;
        for (Uint32 i = key.home(table_.capacity);; i = (i + 1) & mask) {
            const WordSlot &slot = table_.slots[i];
            if (slot.empty()) return nullptr;
            if (slot.same_key(key) && same_key(slot, text)) return &slot;
        }
    }

    const ShapedGlyph *glyphs(const WordSlot &slot) const { return glyphs_.begin() + slot.glyph_at; }

    // Keeps a key with count glyphs, glyph(i) giving each (none unless
    // safe is kSafeStart | kSafeEnd), unless it is kept already.
    template <class Glyph>
    void keep(const Uint32 *text, Uint32 length, Uint32 props, Uint32 hash, Uint16 safe, Uint32 count,
              const Glyph &glyph) {
        if (length == 0 || length > 0xFFFFu || count > 0xFFFFu || props > 0xFFFFu) return;
        if (find(text, length, props, hash)) return;
        if (table_.count + 1 > max_entries_ ||
            (keys_.size() + length) * sizeof(Uint32) + (glyphs_.size() + count) * sizeof(ShapedGlyph) > max_bytes_)
            clear();
        if (!reserve_slot(table_, kFirstSlots, 2 * max_entries_)) return;
        // The pools grow at least twofold; a failure takes back what this
        // entry added.
        const std::size_t key_at = keys_.size();
        const std::size_t glyph_at = glyphs_.size();
        Uint32 *const keys = keys_.append_unset(length);
        ShapedGlyph *const glyphs = count > 0 ? glyphs_.append_unset(count) : nullptr;
        if (!keys || (count > 0 && !glyphs)) {
            keys_.truncate(key_at);
            glyphs_.truncate(glyph_at);
            return;
        }
        std::memcpy(keys, text, length * sizeof(Uint32));
        for (Uint32 i = 0; i < count; ++i) glyphs[i] = glyph(i);
        WordSlot slot{hash,
                      static_cast<Uint32>(key_at),
                      static_cast<Uint32>(glyph_at),
                      static_cast<Uint16>(length),
                      static_cast<Uint16>(count),
                      static_cast<Uint16>(props),
                      safe};
        insert_slot(table_, slot);
    }

private:
    // memcmp's few branches on the size beat a loop's exit, which words'
    // lengths make hard to predict.
    bool same_key(const WordSlot &slot, const Uint32 *text) const {
        return std::memcmp(keys_.begin() + slot.key_at, text, slot.length * sizeof(Uint32)) == 0;
    }

    SlotTable<WordSlot> table_{};
    Array<Uint32> keys_;
    Array<ShapedGlyph> glyphs_;
    Uint32 max_entries_;
    std::size_t max_bytes_;
};

// A glyph of HarfBuzz's, its cluster counted from cluster_start.
struct BufferGlyphs {
    const hb_glyph_info_t *infos;
    const hb_glyph_position_t *positions;
    Uint32 cluster_start;
    ShapedGlyph operator()(Uint32 i) const {
        return ShapedGlyph{infos[i].codepoint, infos[i].cluster - cluster_start, positions[i].x_advance,
                           positions[i].x_offset, positions[i].y_offset};
    }
};

}  // namespace

class WordCache {
public:
    WordCache() = default;
    WordCache(const WordCache &) = delete;
    WordCache &operator=(const WordCache &) = delete;

    // Forgets the words and runs, keeping the properties (their indices
    // stay valid) and the storage.
    void clear_words() {
        words.clear();
        runs.clear();
    }

    void clear_all() {
        clear_words();
        properties_.clear();
    }

    FT_CharMap char_map = nullptr;
    Array<WordProperties> properties_;
    KeptPool words{kMaxWords, kMaxWordBytes};
    KeptPool runs{kMaxRuns, kMaxRunBytes};
};

namespace {

bool caches_enabled = true;

}  // namespace

WordCache *word_cache(FaceCacheEntry *face) {
    ShapingFace *shaping = shaping_face(face);
    if (!shaping) return nullptr;
    if (!shaping->words) shaping->words = new (std::nothrow) WordCache;
    return shaping->words;
}

void free_word_cache(WordCache *cache) { delete cache; }

Sint32 word_properties(WordCache &cache, FT_CharMap map, hb_script_t script, bool right_to_left,
                       hb_language_t language) {
    if (cache.char_map != map) {
        cache.clear_all();
        cache.char_map = map;
    }
    const std::size_t n = cache.properties_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const WordProperties &p = cache.properties_[i];
        if (p.script == script && p.language == language && p.right_to_left == right_to_left)
            return static_cast<Sint32>(i);
    }
    if (n >= kMaxProperties) cache.clear_all();
    if (!cache.properties_.push(WordProperties{script, language, right_to_left, 0})) return -1;
    return static_cast<Sint32>(cache.properties_.size() - 1);
}

namespace {

bool find_in(const KeptPool &pool, const Uint32 *text, Uint32 length, Sint32 props, Uint32 hash, KeptWord *word) {
    const WordSlot *slot = pool.find(text, length, static_cast<Uint32>(props), hash);
    if (!slot) return false;
    *word = KeptWord{(slot->safe & kSafeStart) != 0, (slot->safe & kSafeEnd) != 0, pool.glyphs(*slot),
                     slot->glyph_count};
    return true;
}

}  // namespace

bool find_word(const WordCache &cache, const Uint32 *text, Uint32 length, Sint32 props, Uint32 hash, KeptWord *word) {
    return find_in(cache.words, text, length, props, hash, word);
}

void keep_word(WordCache &cache, const Uint32 *text, Uint32 length, Sint32 props, Uint32 hash,
               const hb_glyph_info_t *infos, const hb_glyph_position_t *positions, Uint32 count, Uint32 cluster_start) {
    cache.words.keep(text, length, static_cast<Uint32>(props), hash, kSafeStart | kSafeEnd, count,
                     BufferGlyphs{infos, positions, cluster_start});
}

void keep_unsafe_word(WordCache &cache, const Uint32 *text, Uint32 length, Sint32 props, Uint32 hash,
                      bool safe_start, bool safe_end) {
    const Uint16 safe = static_cast<Uint16>((safe_start ? kSafeStart : 0) | (safe_end ? kSafeEnd : 0));
    cache.words.keep(text, length, static_cast<Uint32>(props), hash, safe, 0, BufferGlyphs{nullptr, nullptr, 0});
}

bool find_run(const WordCache &cache, const Uint32 *key, Uint32 length, Sint32 props, Uint32 hash, KeptWord *run) {
    return find_in(cache.runs, key, length, props, hash, run);
}

void keep_run(WordCache &cache, const Uint32 *key, Uint32 length, Sint32 props, Uint32 hash,
              const hb_glyph_info_t *infos, const hb_glyph_position_t *positions, Uint32 count, Uint32 cluster_start) {
    cache.runs.keep(key, length, static_cast<Uint32>(props), hash, kSafeStart | kSafeEnd, count,
                    BufferGlyphs{infos, positions, cluster_start});
}

void keep_run(WordCache &cache, const Uint32 *key, Uint32 length, Sint32 props, Uint32 hash,
              const ShapedGlyph *glyphs, Uint32 count, Uint32 cluster_start) {
    cache.runs.keep(key, length, static_cast<Uint32>(props), hash, kSafeStart | kSafeEnd, count,
                    [glyphs, cluster_start](Uint32 i) {
                        ShapedGlyph g = glyphs[i];
                        g.cluster -= cluster_start;
                        return g;
                    });
}

bool worth_keeping(WordCache &cache, Sint32 props) {
    const Uint32 fruitless = cache.properties_[static_cast<std::size_t>(props)].fruitless;
    return fruitless < 2 || fruitless % 16 == 0;
}

void kept_words(WordCache &cache, Sint32 props, bool any) {
    Uint32 &fruitless = cache.properties_[static_cast<std::size_t>(props)].fruitless;
    fruitless = any ? 0 : fruitless + 1;
}

bool word_caches_enabled() { return caches_enabled; }
void enable_word_caches(bool enabled) { caches_enabled = enabled; }

}  // namespace vellix::detail
