// Format tags at the edges of memory: tags cut short by the end of their
// text, read right before an inaccessible page, and tags whose undo record
// can't be allocated.
#include "test_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// This program replaces malloc so that a test can make the next allocation
// fail.  Sanitizers bring their own allocator; the failure test is skipped
// under them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VTEST_NO_MALLOC_HOOK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VTEST_NO_MALLOC_HOOK 1
#endif
#endif

#ifndef VTEST_NO_MALLOC_HOOK
namespace {
int failing_mallocs = 0;  // allocations still to refuse
}  // namespace

extern "C" void *__libc_malloc(std::size_t size);
extern "C" void *malloc(std::size_t size) noexcept {
    if (failing_mallocs > 0) {
        --failing_mallocs;
        return nullptr;
    }
    return __libc_malloc(size);
}

namespace {
// Whether allocations come here: a tool such as valgrind may put its own
// allocator in front of this one.
bool malloc_hook_in_force() {
    void *(*volatile allocate)(std::size_t) = std::malloc;
    failing_mallocs = 1;
    void *probe = allocate(16);
    failing_mallocs = 0;
    std::free(probe);
    return probe == nullptr;
}
}  // namespace
#endif

namespace {

void store(Uint16 *unit, unsigned value) {
    auto *bytes = reinterpret_cast<unsigned char *>(unit);
    bytes[0] = static_cast<unsigned char>(value >> 8);
    bytes[1] = static_cast<unsigned char>(value);
}

std::vector<Uint16> text(const std::vector<unsigned> &values) {
    std::vector<Uint16> out(values.size() + 1, 0);
    for (std::size_t i = 0; i < values.size(); ++i) store(&out[i], values[i]);
    return out;
}

// Two pages, the second inaccessible: a text placed so that its zero unit
// is the last unit of the first page can't be read past without a fault.
class PageEnd {
public:
    PageEnd() : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
        void *map = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = map == MAP_FAILED ? nullptr : static_cast<unsigned char *>(map);
        if (base_ && mprotect(base_ + page_, page_, PROT_NONE) != 0) {
            munmap(base_, 2 * page_);
            base_ = nullptr;
        }
    }
    ~PageEnd() {
        if (base_) munmap(base_, 2 * page_);
    }
    bool ok() const { return base_ != nullptr; }

    // Copies the units and a zero unit to the very end of the first page.
    const Uint16 *place(const std::vector<unsigned> &units) {
        auto *at = reinterpret_cast<Uint16 *>(base_ + page_) - (units.size() + 1);
        for (std::size_t i = 0; i < units.size(); ++i) store(&at[i], units[i]);
        at[units.size()] = 0;
        return at;
    }

private:
    std::size_t page_;
    unsigned char *base_;
};

const std::vector<unsigned> kAllSix = {0x08, 0x3F, 0x01, 0x02, 0x02, 0x10, 0x80, 0xFF, 0x80,
                                       0x40, 0x01, 'x', '.', 't', 't', 'f', 0x01};

class FormatTagGuardTest : public vtest::LibraryTest {};

// A zero unit where the flags, any parameter or the name's end is due: the
// count stops on the terminator, the description and its history stay as
// they were and nothing is printed, in every mode.
TEST_F(FormatTagGuardTest, CutTagsStopOnTheTerminator) {
    PageEnd pages;
    ASSERT_TRUE(pages.ok());

    std::vector<std::vector<unsigned>> cut;
    for (std::size_t k = 1; k < kAllSix.size(); ++k) cut.emplace_back(kAllSix.begin(), kAllSix.begin() + k);
    cut.push_back({0x08, 0x81, 0x02});               // style operand missing
    cut.push_back({0x08, 0x20, 0x101, 0x161});       // U+0101 is a name byte, not its end
    cut.push_back({0x08, 0x103, 0x09, 0x02, 0x07});  // unknown actions, but cut: no message

    for (const std::vector<unsigned> &units : cut) {
        for (int mode : {1, 0, 2}) {
            SCOPED_TRACE(std::to_string(units.size()) + " units, mode " + std::to_string(mode));
            FontDesc desc = vtest::describe("font.ttf", 14);
            ASSERT_EQ(VellixFormatTagProc(text({0x08, 0x04, 0x40}).data(), &desc, 1), 3);
            const FontDesc before = desc;

            vtest::StdoutCapture capture;
            const int count = VellixFormatTagProc(pages.place(units), &desc, mode);
            EXPECT_EQ(capture.take(), "");
            EXPECT_EQ(count, static_cast<int>(units.size()));
            EXPECT_EQ(std::memcmp(&desc, &before, sizeof desc), 0) << "description changed";
            EXPECT_EQ(VellixClearFontChangeHistory(&desc), 1);
        }
    }
}

// Complete tags that end right at the terminator read nothing past it
// either: the name's U+0001 and a step back as the page's last units.
TEST_F(FormatTagGuardTest, CompleteTagsAtThePageEnd) {
    PageEnd pages;
    ASSERT_TRUE(pages.ok());
    FontDesc desc = vtest::describe("font.ttf", 14);
    EXPECT_EQ(VellixFormatTagProc(pages.place(kAllSix), &desc, 1), 17);
    EXPECT_STREQ(desc.name, "x.ttf");
    EXPECT_EQ(VellixFormatTagProc(pages.place({0x08, 0x80}), &desc, 1), 2);
    EXPECT_STREQ(desc.name, "font.ttf");
    EXPECT_EQ(desc.history, nullptr);
}

// A tag whose record can't be allocated is not applied, so the next step
// back still closes the tag before it.
TEST_F(FormatTagGuardTest, TagWithoutARecordIsNotApplied) {
#ifdef VTEST_NO_MALLOC_HOOK
    GTEST_SKIP() << "the allocator belongs to the sanitizer";
#else
    if (!malloc_hook_in_force()) GTEST_SKIP() << "another allocator is in front of the test's";
    FontDesc desc = vtest::describe("font.ttf", 14);
    const FontDesc start = desc;
    ASSERT_EQ(VellixFormatTagProc(text({0x08, 0x08, 0xFF, 0x01, 0x01}).data(), &desc, 1), 5);
    const FontDesc red = desc;

    const std::vector<Uint16> all_six = text(kAllSix);
    failing_mallocs = 1;
    const int count = VellixFormatTagProc(all_six.data(), &desc, 1);
    const int refused = 1 - failing_mallocs;
    failing_mallocs = 0;
    EXPECT_EQ(refused, 1) << "the tag allocated nothing";
    EXPECT_EQ(count, 17);
    EXPECT_EQ(std::memcmp(&desc, &red, sizeof desc), 0) << "the tag was applied without its record";

    EXPECT_EQ(VellixFormatTagProc(text({0x08, 0x80}).data(), &desc, 1), 2);
    EXPECT_EQ(std::memcmp(&desc, &start, sizeof desc), 0);
    VellixClearFontChangeHistory(&desc);
#endif
}

}  // namespace
