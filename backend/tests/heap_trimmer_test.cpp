// Memory a burst of small allocations freed goes back to the system on the trimmer's next look, with
// no large request noted.
#include "http/heap_trimmer.h"

#include <base/manual_clock.h>

#include <gtest/gtest.h>

#include <QFile>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

double residentMb() {
    QFile status(QStringLiteral("/proc/self/statm"));
    status.open(QIODevice::ReadOnly);
    return status.readAll().split(' ').value(1).toDouble() * 4096 / (1024 * 1024);
}

TEST(HeapTrimmerTest, FreedSmallBlocksGoBackOnceTheHeapKeepsMoreThanItsSlack) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's allocator keeps freed blocks in its quarantine, and malloc_trim "
                    "does not reach them: what the trimmer gives back can only be measured in a normal build";
#endif
    zelmo::ManualClock clock;
    zelmo::gateway::HeapTrimmer trimmer(clock, 1s);
    clock.advance(1s);
    // 64 MiB in blocks of 4 KiB, every sixteenth one kept: the freed ones lie between kept ones, so the
    // allocator cannot give them back by shrinking its heap.
    std::vector<std::unique_ptr<char[]>> blocks(16 * 1024);
    for (auto& block : blocks) {
        block = std::make_unique<char[]>(4096);
        block[0] = 1;
        block[4095] = 1;
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i % 16 != 0) {
            blocks[i].reset();
        }
    }
    const double kept = residentMb();
    clock.advance(1s);
    EXPECT_LT(residentMb(), kept - 32) << "the freed blocks stayed resident";
}

}  // namespace
