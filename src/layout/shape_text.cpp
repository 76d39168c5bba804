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
#include "layout/prepared_text.h"
#include "layout/script_runs.h"
#include "layout/shaper_hb.h"

#include "fonts/face_cache.h"

namespace vellix::detail {
namespace {

BaseDirection direction_of(const VellixText &text) {
    if (text.options.flags & VELLIX_TEXT_LTR) return BaseDirection::left_to_right;
    if (text.options.flags & VELLIX_TEXT_RTL) return BaseDirection::right_to_left;
    return BaseDirection::automatic;
}

class ParagraphShaper {
public:
    explicit ParagraphShaper(VellixText &text) : text_(text), fallbacks_(text) {}

    // Shapes the characters [first, end), one paragraph.
    bool shape(Uint32 first, Uint32 end) {
        const Uint32 n = end - first;
        code_points_.clear();
        if (!code_points_.reserve(n) || !scripts_.reserve(n)) return false;
        for (Uint32 k = first; k < end; ++k) code_points_.push(text_.chars[k].code_point);
        if (!bidi_.analyze(code_points_.begin(), static_cast<Sint32>(n), direction_of(text_))) return false;
        resolve_scripts(code_points_.begin(), static_cast<Sint32>(n), scripts_.begin());
        const bool rtl = bidi_.base_level() == 1;
        for (Uint32 i = 0; i < n; ++i) {
            Char &c = text_.chars[first + i];
            c.level = bidi_.levels()[i];
            c.bidi_type = bidi_.types()[i];
            c.paragraph_rtl = rtl;
            c.continues = false;
            c.first_glyph = static_cast<Uint32>(text_.glyphs.size());
            c.glyph_count = 0;
        }
        if (fallbacks_.any() && !fallbacks_.assign(first, end)) return false;
        for (Uint32 k = first; k < end;) {
            if (text_.chars[k].kind != CharKind::printable) {
                ++k;
                continue;
            }
            Uint32 span_end = k + 1;
            while (span_end < end && same_span(first, k, span_end)) ++span_end;
            if (!shape_span(first, k, span_end)) return false;
            k = span_end;
        }
        return true;
    }

private:
    bool same_span(Uint32 first, Uint32 a, Uint32 b) const {
        const Char &x = text_.chars[a];
        const Char &y = text_.chars[b];
        return y.kind == CharKind::printable && text_.runs[x.run].face == text_.runs[y.run].face &&
               x.level == y.level && scripts_[a - first] == scripts_[b - first];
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
        for (Uint32 k = from; k < to; ++k) text_.chars[k].continues = true;
        // Visual order is logical order left to right and its reverse right
        // to left: walk the clusters logically either way.
        Sint32 i = rtl ? count - 1 : 0;
        const Sint32 step = rtl ? -1 : 1;
        while (rtl ? i >= 0 : i < count) {
            const Uint32 cluster = shaper_.glyph(i).cluster;
            // The cluster's glyphs: from group_start to i in output order.
            Sint32 j = i;
            while ((rtl ? j - 1 >= 0 : j + 1 < count) && shaper_.glyph(j + step).cluster == cluster) j += step;
            const Sint32 low = rtl ? j : i;
            const Sint32 high = rtl ? i : j;
            Char &c = text_.chars[first + cluster];
            c.continues = false;
            c.first_glyph = static_cast<Uint32>(text_.glyphs.size());
            c.glyph_count = static_cast<Uint32>(high - low + 1);
            for (Sint32 g = low; g <= high; ++g) {
                if (!add_glyph(face, first + cluster, shaper_.glyph(g))) return false;
            }
            i = j + step;
        }
        // Each cluster's glyphs take the paint in force at its last
        // character.
        for (Uint32 k = from; k < to;) {
            Uint32 e = k + 1;
            while (e < to && text_.chars[e].continues) ++e;
            const Char &c = text_.chars[k];
            const Uint32 paint = text_.chars[e - 1].run;
            for (Uint32 g = c.first_glyph; g < c.first_glyph + c.glyph_count; ++g) set_paint(text_.glyphs[g], paint);
            k = e;
        }
        return true;
    }

    bool add_glyph(FaceCacheEntry *face, Uint32 cluster, const ShapedGlyph &s) {
        // Filled in place: a record built on the stack and copied in costs
        // a stalled load per glyph.
        if (!text_.glyphs.push(Glyph{})) return false;
        Glyph &g = text_.glyphs.back();
        g.cluster = cluster;
        g.entry = glyph(face, s.index);
        g.advance = s.x_advance;
        g.x_offset = s.x_offset;
        g.y_offset = s.y_offset;
        return true;
    }

    void set_paint(Glyph &g, Uint32 run_index) {
        const Run &run = text_.runs[run_index];
        g.run = run_index;
        if (run.paint.bold && g.advance != 0) g.advance = clamp_26_6(static_cast<long long>(g.advance) + to_26_6(run.paint.bold_offset));
        g.composite = g.entry && g.entry->bitmap.width > 0 && g.entry->bitmap.rows > 0 && run.paint.alpha != 0;
    }

    VellixText &text_;
    Fallbacks fallbacks_;
    Shaper shaper_;
    BidiParagraph bidi_;
    Array<Uint32> code_points_;
    Array<hb_script_t> scripts_;
};

}  // namespace

bool shape_text(VellixText &text) {
    text.shaped = true;
    const Uint32 n = static_cast<Uint32>(text.chars.size());
    if (!text.glyphs.reserve(n)) {
        SDL_OutOfMemory();
        return false;
    }
    ParagraphShaper shaper(text);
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
