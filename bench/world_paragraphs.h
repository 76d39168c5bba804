// The paragraphs of the shaping benchmarks, shared by libvellix's side and
// the SDL2_ttf peer: each is a list of lines, UTF-8, drawn one below the
// other at 16 px.
#pragma once

namespace bench_text {

constexpr const char *kArabicFont = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
constexpr const char *kDevanagariFont = "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf";
constexpr int kParagraphSize = 16;
constexpr int kParagraphLeft = 8;
constexpr int kParagraphTop = 8;
constexpr int kParagraphLineSkip = 28;

// About 400 characters each, eight lines.
constexpr const char *kArabicLines[] = {
    "في المساء صعد حارس المنارة الدرج الحلزوني كعادته،",
    "وعدّ الدرجات كما علّمه أبوه، مئة واثنتي عشرة درجة،",
    "ثم نظّف العدسة الكبيرة بقطعة قماش ناعمة وتفقّد الساعة.",
    "كانت السفن البعيدة تعتمد على ذلك الضوء الدوّار البطيء،",
    "وكان يحب أن يتخيل قباطنتها في عرض البحر المظلم",
    "وهم يرون الومضة فيومئون برؤوسهم راضين.",
    "الجزيرة صغيرة وجرداء، فيها حديقة خضار خلف سور حجري،",
    "وكوخ مليء بعلب الكيروسين، وقارب تجديف صغير.",
};

constexpr const char *kDevanagariLines[] = {
    "हर शाम प्रकाशस्तंभ का रखवाला घुमावदार सीढ़ियाँ चढ़ता था,",
    "और अपने पिता की सिखाई तरह एक सौ बारह सीढ़ियाँ गिनता था।",
    "ऊपर पहुँचकर वह बत्ती ठीक करता, बड़े लेंस को मुलायम कपड़े से",
    "चमकाता और रोशनी घुमाने वाली घड़ी की जाँच करता।",
    "दूर के जहाज़ उस धीमी घूमती किरण पर निर्भर थे,",
    "और वह अँधेरे समुद्र पर उनके कप्तानों की कल्पना करता था",
    "जो चमक देखकर संतोष से सिर हिलाते होंगे।",
    "द्वीप छोटा और वीरान था, पत्थर की दीवार के पीछे एक बगीचा था।",
};

}  // namespace bench_text
