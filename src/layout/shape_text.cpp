// The shaping pass of prepared text: for each paragraph (the characters up
// to and including a line end), the embedding levels (FriBidi) and scripts
// of its characters, the fallback fonts for characters the font in force
// lacks, and then HarfBuzz on every span of one face, script and level.
//
// Spans are not cut where only the paint changes (colour, opacity, bold,
// italic, underline): a ligature or a mark keeps its base across a tag,
// and a glyph is drawn with the paint in force at the end of its cluster,
// so that a tag inside a cluster takes effect from the cluster's start.
#include "layout/bidi.h"
#include "layout/fallbacks.h"
#include "layout/glyph_memo.h"
#include "layout/prepared_text.h"
#include "layout/script_runs.h"
#include "layout/shaper_hb.h"

#include "core/teardown.h"
#include "fonts/face_cache.h"

#include <new>

namespace vellix::detail {
namespace {

// What shaping a text's paragraphs works in: HarfBuzz's buffer and the
// shaper's arrays, the levels and the code points and scripts of the
// paragraph in hand.  One is kept between creations, so that a short text
// allocates none of them; one that served a text of more than
// kKeptScratchChars characters is freed instead, so that what is kept
// stays small.  A creation inside another (a host's hook making a text)
// finds none kept and makes its own.
struct ShapingScratch {
    Shaper shaper;
    BidiParagraph bidi;
    Array<Uint32> code_points;
    Array<hb_script_t> scripts;
};

constexpr Uint32 kKeptScratchChars = 4096;
ShapingScratch *kept_scratch = nullptr;

void free_kept_scratch() {
    delete kept_scratch;
    kept_scratch = nullptr;
}

// The kept scratch, or a new one, for one creation of chars characters.
class ScratchLease {
public:
    explicit ScratchLease(Uint32 chars) : chars_(chars), scratch_(kept_scratch) {
        kept_scratch = nullptr;
        if (!scratch_) scratch_ = new (std::nothrow) ShapingScratch;
    }
    ~ScratchLease() {
        if (!scratch_) return;
        if (chars_ > kKeptScratchChars || kept_scratch) {
            delete scratch_;
            return;
        }
        kept_scratch = scratch_;
        release_at_shut_down(free_kept_scratch);
    }
    ScratchLease(const ScratchLease &) = delete;
    ScratchLease &operator=(const ScratchLease &) = delete;

    ShapingScratch *get() const { return scratch_; }

private:
    Uint32 chars_;
    ShapingScratch *scratch_;
};

BaseDirection direction_of(const VellixText &text) {
    if (text.options.flags & VELLIX_TEXT_LTR) return BaseDirection::left_to_right;
    if (text.options.flags & VELLIX_TEXT_RTL) return BaseDirection::right_to_left;
    return BaseDirection::automatic;
}

class ParagraphShaper {
public:
    ParagraphShaper(VellixText &text, ShapingScratch &scratch)
        : text_(text),
          fallbacks_(text),
          shaper_(scratch.shaper),
          bidi_(scratch.bidi),
          code_points_(scratch.code_points),
          scripts_(scratch.scripts) {}

    // Shapes the characters [first, end), one paragraph.
    bool shape(Uint32 first, Uint32 end) {
        const Uint32 n = end - first;
        code_points_.clear();
        Uint32 *const code_points = code_points_.append_unset(n);
        if (!code_points || !scripts_.reserve(n)) return false;
        // Byte-sized stores may alias anything, so the loops over the
        // characters read what they need into locals first.
        Char *const chars = text_.chars.begin() + first;
        for (Uint32 i = 0; i < n; ++i) code_points[i] = chars[i].code_point;
        if (!bidi_.analyze(code_points, static_cast<Sint32>(n), direction_of(text_))) return false;
        resolve_scripts(code_points, static_cast<Sint32>(n), scripts_.begin());
        const bool rtl = bidi_.base_level() == 1;
        if (!bidi_.plainly_left_to_right()) text_.left_to_right = false;
        const Uint8 *const levels = bidi_.levels();
        const Uint32 no_glyphs_yet = static_cast<Uint32>(text_.glyphs.size());
        for (Uint32 i = 0; i < n; ++i) {
            Char &c = chars[i];
            c.level = levels[i];
            c.paragraph_rtl = rtl;
            c.continues = false;
            c.first_glyph = no_glyphs_yet;
            c.glyph_count = 0;
        }
        if (fallbacks_.any() && !fallbacks_.assign(first, end)) return false;
        for (Uint32 k = first; k < end;) {
            if (text_.chars[k].kind != CharKind::printable) {
                ++k;
                continue;
            }
            const Uint32 span_end = span_end_of(first, k, end);
            if (!shape_span(first, k, span_end)) return false;
            k = span_end;
        }
        return true;
    }

private:
    // The end of the span that starts at character k: the printable
    // characters after it in its face, level and script.
    Uint32 span_end_of(Uint32 first, Uint32 k, Uint32 end) const {
        const Char *const chars = text_.chars.begin();
        const Run *const runs = text_.runs.begin();
        const hb_script_t *const scripts = scripts_.begin();
        const Uint32 run = chars[k].run;
        const FaceCacheEntry *const face = runs[run].face;
        const Uint8 level = chars[k].level;
        const hb_script_t script = scripts[k - first];
        Uint32 b = k + 1;
        for (; b < end; ++b) {
            const Char &y = chars[b];
            if (y.kind != CharKind::printable || y.level != level || scripts[b - first] != script) break;
            if (y.run != run && runs[y.run].face != face) break;
        }
        return b;
    }

    // One span of one face, script and level: HarfBuzz's glyphs, in
    // logical order of their clusters (each cluster's glyphs left to
    // right), owned by each cluster's first character.
    bool shape_span(Uint32 first, Uint32 from, Uint32 to) {
        FaceCacheEntry *face = text_.runs[text_.chars[from].run].face;
        if (!face) return true;
        const bool rtl = (text_.chars[from].level & 1) != 0;
        const ShapeRun run{code_points_.begin(),
                           static_cast<Sint32>(code_points_.size()),
                           static_cast<Sint32>(from - first),
                           static_cast<Sint32>(to - from),
                           scripts_[from - first],
                           rtl,
                           text_.options.language};
        const Sint32 count = shaper_.shape(face, run);
        if (count < 0) return false;
        Char *const chars = text_.chars.begin();
        for (Uint32 k = from; k < to; ++k) chars[k].continues = true;
        if (!rtl) return take_left_to_right(face, first, from, to, count);
        // Right to left, visual order is logical order reversed: the
        // clusters are walked logically from the last glyph back, each
        // cluster's glyphs kept left to right.
        for (Sint32 i = count - 1; i >= 0;) {
            const Uint32 cluster = shaper_.glyph(i).cluster;
            Sint32 low = i;
            while (low - 1 >= 0 && shaper_.glyph(low - 1).cluster == cluster) --low;
            Char &c = text_.chars[first + cluster];
            c.continues = false;
            c.first_glyph = static_cast<Uint32>(text_.glyphs.size());
            c.glyph_count = static_cast<Uint32>(i - low + 1);
            for (Sint32 g = low; g <= i; ++g) {
                if (!add_glyph(face, first + cluster, shaper_.glyph(g))) return false;
            }
            i = low - 1;
        }
        paint_span(from, to);
        return true;
    }

    // Each cluster's glyphs take the paint in force at its last character.
    void paint_span(Uint32 from, Uint32 to) {
        for (Uint32 k = from; k < to;) {
            Uint32 e = k + 1;
            while (e < to && text_.chars[e].continues) ++e;
            paint_cluster(text_.chars[k], text_.chars[e - 1].run);
            k = e;
        }
    }

    // A left-to-right span's glyphs come in logical order of their
    // clusters (HarfBuzz keeps clusters monotone left to right), each
    // cluster's glyphs together: one pass (take_monotone) gives each
    // cluster's first character its glyphs and their paint.  Should
    // clusters ever go back, every glyph is taken first and the span
    // painted by paint_span after.
    bool take_left_to_right(FaceCacheEntry *face, Uint32 first, Uint32 from, Uint32 to, Sint32 count) {
        // Glyphs that lie in one array are read from it directly.
        if (const ShapedGlyph *words = shaper_.word_glyphs()) {
            if (in_order([words](Sint32 i) { return words[i]; }, count))
                return take_monotone(face, first, to, count, [words](Sint32 i) { return words[i]; });
        } else if (in_order([this](Sint32 i) { return shaper_.glyph(i); }, count)) {
            return take_monotone(face, first, to, count, [this](Sint32 i) { return shaper_.glyph(i); });
        }
        Char *open = nullptr;  // the cluster being filled
        Uint32 open_at = 0;
        for (Sint32 i = 0; i < count; ++i) {
            const ShapedGlyph s = shaper_.glyph(i);
            const Uint32 at = first + s.cluster;
            if (!open || at != open_at) {
                open = &text_.chars[at];
                open_at = at;
                open->continues = false;
                open->first_glyph = static_cast<Uint32>(text_.glyphs.size());
                open->glyph_count = 0;
            }
            ++open->glyph_count;
            if (!add_glyph(face, at, s)) return false;
        }
        paint_span(from, to);
        return true;
    }

    // Whether the count glyphs glyph_at gives have clusters that never go
    // back.
    template <class GlyphAt>
    static bool in_order(GlyphAt glyph_at, Sint32 count) {
        for (Sint32 i = 1; i < count; ++i)
            if (glyph_at(i - 1).cluster > glyph_at(i).cluster) return false;
        return true;
    }

    // take_left_to_right's one pass, for clusters that never go back.  Each
    // glyph is painted as it is taken with the run of its cluster's first
    // character; a cluster whose last character has another run (a tag
    // inside a ligature) is painted again once it is closed.
    template <class GlyphAt>
    bool take_monotone(FaceCacheEntry *face, Uint32 first, Uint32 to, Sint32 count, GlyphAt glyph_at) {
        const Uint32 start = static_cast<Uint32>(text_.glyphs.size());
        Glyph *const out = text_.glyphs.append_unset(static_cast<std::size_t>(count));
        if (!out && count > 0) return false;
        Char *const chars = text_.chars.begin();
        Char *open = nullptr;  // the cluster being filled, from glyph open_from on
        Uint32 open_at = 0;
        Sint32 open_from = 0;
        Paint paint{};
        for (Sint32 i = 0; i < count; ++i) {
            const ShapedGlyph s = glyph_at(i);
            const Uint32 at = first + s.cluster;
            if (!open || at != open_at) {
                if (open) close_cluster(open_from, i, out, chars[at - 1].run, paint);
                open = chars + at;
                open_at = at;
                open_from = i;
                open->continues = false;
                open->first_glyph = start + static_cast<Uint32>(i);
                open->glyph_count = 0;
                if (i == 0 || open->run != paint.run) paint = paint_of(open->run);
            }
            ++open->glyph_count;
            Glyph &g = out[i];
            bool inked;
            g.cluster = at;
            g.entry = memo_.glyph(face, s.index, inked);
            paint_glyph(g, s.x_advance, inked, paint);
            g.kerning = 0;
            g.x_offset = s.x_offset;
            g.y_offset = s.y_offset;
            g.x = g.pen = g.pen_end = 0;
        }
        if (open) close_cluster(open_from, count, out, chars[to - 1].run, paint);
        return true;
    }

    // What painting a glyph with a run gives it.
    struct Paint {
        Uint32 run;
        bool drawn;  // opacity not 0
        bool bold;
        Sint32 bold_extra;  // 26.6
    };
    Paint paint_of(Uint32 run_index) const {
        const Run &run = text_.runs[run_index];
        return Paint{run_index, run.paint.alpha != 0, run.paint.bold, to_26_6(run.paint.bold_offset)};
    }

    // A glyph of the given advance (and ink) painted: its run, whether it
    // is drawn, and its advance with the bold extra.
    static void paint_glyph(Glyph &g, Sint32 x_advance, bool inked, const Paint &paint) {
        g.run = paint.run;
        g.composite = inked & paint.drawn;  // no branch on the spaces between words
        g.advance = paint.bold && x_advance != 0 ? clamp_26_6(static_cast<long long>(x_advance) + paint.bold_extra)
                                                 : x_advance;
    }

    // The cluster of shaped glyphs [from, to) took paint; its glyphs
    // (glyphs[from, to)) take last_run's instead when that differs.
    void close_cluster(Sint32 from, Sint32 to, Glyph *glyphs, Uint32 last_run, const Paint &paint) {
        if (last_run == paint.run) return;
        const Paint last = paint_of(last_run);
        for (Sint32 i = from; i < to; ++i) {
            Glyph &g = glyphs[i];
            paint_glyph(g, shaper_.glyph(i).x_advance, has_ink(g.entry), last);
        }
    }

    // The glyphs of a cluster, as add_glyph took them (HarfBuzz's advance,
    // whether they have ink), painted with a run.
    void paint_cluster(const Char &c, Uint32 run_index) {
        const Paint paint = paint_of(run_index);
        for (Uint32 g = c.first_glyph; g < c.first_glyph + c.glyph_count; ++g) {
            Glyph &glyph = text_.glyphs[g];
            paint_glyph(glyph, glyph.advance, glyph.composite, paint);
        }
    }

    bool add_glyph(FaceCacheEntry *face, Uint32 cluster, const ShapedGlyph &s) {
        Glyph *g = text_.glyphs.append();
        if (!g) return false;
        g->cluster = cluster;
        // Whether the glyph has ink, until paint_cluster adds the opacity.
        g->entry = memo_.glyph(face, s.index, g->composite);
        g->advance = s.x_advance;
        g->x_offset = s.x_offset;
        g->y_offset = s.y_offset;
        return true;
    }

    VellixText &text_;
    Fallbacks fallbacks_;
    Shaper &shaper_;
    BidiParagraph &bidi_;
    Array<Uint32> &code_points_;
    Array<hb_script_t> &scripts_;
    // The glyphs this creation has asked for: a text uses a few dozen over
    // and over, and the cache keeps its entries while the text is made.
    GlyphMemo memo_;
};

}  // namespace

bool shape_text(VellixText &text) {
    text.shaped = true;
    text.left_to_right = true;
    const Uint32 n = static_cast<Uint32>(text.chars.size());
    if (!text.glyphs.reserve(n)) {
        SDL_OutOfMemory();
        return false;
    }
    const ScratchLease scratch(n);
    if (!scratch.get()) {
        SDL_OutOfMemory();
        return false;
    }
    ParagraphShaper shaper(text, *scratch.get());
    for (Uint32 first = 0; first < n;) {
        Uint32 end = first;
        while (end < n && text.chars[end].kind != CharKind::line_end) ++end;
        if (end < n) ++end;  // the line end belongs to its paragraph
        if (!shaper.shape(first, end)) {
            SDL_OutOfMemory();
            return false;
        }
        first = end;
    }
    return true;
}

}  // namespace vellix::detail
