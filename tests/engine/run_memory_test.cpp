// The memory a run needs and the check before it starts.
#include "engine/run_memory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace mw {
namespace {

// Checks three steps that guard a run: estimating its bytes from the node count, reading the
// available bytes from meminfo-style text, and refusing a run whose estimate exceeds them. An
// unreadable amount becomes nullopt, which the last step lets through.
TEST(RunMemory, BytesPerNodePairOfTheRun) {
  // Subtracting the zero-node estimate cancels any fixed part: 10000 * 10000 pairs at 28 bytes
  // each leave 2.8e9.
  EXPECT_EQ(runBytesNeeded(10000) - runBytesNeeded(0), uint64_t{2'800'000'000});
  // The pair count is the square of the nodes, so going from 1 to 2 adds 4 - 1 = 3 pairs.
  EXPECT_EQ(runBytesNeeded(2) - runBytesNeeded(1), 3 * kRunBytesPerNodePair);
  // 2^40 nodes make 2^80 pairs, beyond 64 bits; the estimate must saturate, since a wrapped small
  // value would pass the check.
  EXPECT_EQ(runBytesNeeded(uint64_t{1} << 40), UINT64_MAX);
}

struct SMeminfoCase {
  const char* pszName;
  const char* pszText;
  // In bytes, so 7 kB is 7 * 1024 = 7168; nullopt when the text yields no usable amount.
  std::optional<uint64_t> expected;
};

void PrintTo(const SMeminfoCase& c, std::ostream* os) {
  *os << c.pszName;
}

class MemAvailableTest : public testing::TestWithParam<SMeminfoCase> {};

TEST_P(MemAvailableTest, ReadsTheLineInKilobytes) {
  EXPECT_EQ(memAvailableBytes(GetParam().pszText), GetParam().expected);
}

// The key must match from the start of a line, so XMemAvailable is skipped and 6 kB is read. The
// case names become test name suffixes, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Texts, MemAvailableTest,
    testing::Values(
        SMeminfoCase{"Usual",
                     "MemTotal:       24601388 kB\nMemFree:         1017640 kB\n"
                     "MemAvailable:   12345678 kB\nBuffers:          311112 kB\n",
                     uint64_t{12345678} * 1024},
        SMeminfoCase{"LastLineWithoutBreak", "MemFree: 1 kB\nMemAvailable: 7 kB", uint64_t{7168}},
        SMeminfoCase{"Missing", "MemTotal: 100 kB\nMemFree: 50 kB\n", std::nullopt},
        SMeminfoCase{"NoDigits", "MemAvailable:  kB\n", std::nullopt},
        SMeminfoCase{"OtherUnit", "MemAvailable: 12 MB\n", std::nullopt},
        SMeminfoCase{"Overflow", "MemAvailable: 99999999999999999999 kB\n", std::nullopt},
        SMeminfoCase{"PrefixOfAnotherKey", "XMemAvailable: 5 kB\nMemAvailable: 6 kB\n",
                     uint64_t{6144}}),
    [](const auto& tpi) { return std::string(tpi.param.pszName); });

TEST(RunMemory, ARunThatCannotFitIsRefusedWithNodesNeededAndAvailable) {
  // An exact fit passes; one byte less, as in the last check below, is refused.
  EXPECT_NO_THROW(requireRunFits(10000, runBytesNeeded(10000)));
  EXPECT_NO_THROW(requireRunFits(10000, std::nullopt));  // nothing known: the run goes on
  try {
    requireRunFits(10000, uint64_t{1'500'000'000});
    ADD_FAILURE() << "a 10,000-node run was let through with 1.5 GB";
  } catch (const CRunTooLargeError& e) {
    EXPECT_EQ(std::string(e.what()),
              "simulateNetwork: a network of 10000 nodes needs " +
                  std::to_string(runBytesNeeded(10000)) +
                  " bytes of memory for its run, 1500000000 bytes are available");
  }
  EXPECT_THROW(requireRunFits(1000, runBytesNeeded(1000) - 1), CRunTooLargeError);
}

}  // namespace
}  // namespace mw
