// Pass timing without GL: fake elapsed-time queries and a temporary file as the stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "diagnostics/pass_timer.h"
#include "nogl/fake_gpu_queries.h"

namespace {

using diagnostics::PassTimer;

struct CapturedStream {
  std::FILE* file = std::tmpfile();
  ~CapturedStream() { std::fclose(file); }
  std::string text() const {
    std::fflush(file);
    std::rewind(file);
    std::string s;
    for (int c; (c = std::fgetc(file)) != EOF;) s.push_back(static_cast<char>(c));
    return s;
  }
};

// The GL context "current" for the timers below.
std::uintptr_t currentContext = 1;
std::uintptr_t fakeCurrentContext() { return currentContext; }

// One render call as the pipeline makes it: every section marked in order, then the flush.
void renderCall(PassTimer& timer) {
  for (int k = 0; k < PassTimer::kSections; ++k) timer.mark(k);
  timer.flush();
}

TEST(PassTimer, OffDoesNothing) {
  fxtest::FakeGpuQueries gpu;
  CapturedStream out;
  PassTimer timer(false, gpu, out.file, &fakeCurrentContext);
  for (int i = 0; i < 90; ++i) renderCall(timer);
  EXPECT_EQ(gpu.calls, 0);
  EXPECT_EQ(out.text(), "");
}

TEST(PassTimer, OneLineOfPerCallAveragesEveryThirtyCalls) {
  fxtest::FakeGpuQueries gpu;
  CapturedStream out;
  PassTimer timer(true, gpu, out.file, &fakeCurrentContext);
  // Section k takes (k + 1) * 0.25 ms, debris 12.3456 ms.
  gpu.elapsedByOrder = {250000, 500000, 750000, 1000000, 1250000, 1500000, 1750000, 12345600};
  for (int i = 0; i < 29; ++i) renderCall(timer);
  EXPECT_EQ(out.text(), "") << "29 calls";
  renderCall(timer);
  const std::string first =
      "passes ms: stab 0.250 fields 0.500 hist 0.750 pre 1.000 state 1.250 main 1.500 blit 1.750 debris 12.346\n";
  EXPECT_EQ(out.text(), first);
  // The sums start again: the next line holds only the next 30 calls.
  gpu.elapsedByOrder.assign(8, 3000000);
  for (int i = 0; i < 30; ++i) renderCall(timer);
  EXPECT_EQ(out.text(), first +
                            "passes ms: stab 3.000 fields 3.000 hist 3.000 pre 3.000 state 3.000 main 3.000 "
                            "blit 3.000 debris 3.000\n");
  EXPECT_EQ(gpu.made.size(), 8u) << "queries are made once and kept";
  EXPECT_TRUE(gpu.removed.empty());
  EXPECT_EQ(gpu.elapsedBegun, 60 * 8);
  EXPECT_EQ(gpu.misuse, 0) << "one elapsed-time query open at a time, each closed";
}

TEST(PassTimer, SectionsTimedInSomeCallsAreStillAveragedOverThirty) {
  fxtest::FakeGpuQueries gpu;
  CapturedStream out;
  PassTimer timer(true, gpu, out.file, &fakeCurrentContext);
  gpu.elapsedByOrder = {1000000, 0, 0, 0, 0, 0, 0, 6000000};
  for (int i = 0; i < 30; ++i) {
    timer.mark(0);
    if (i % 3 == 0) timer.mark(7);  // 10 of the 30 calls
    timer.flush();
  }
  EXPECT_EQ(out.text(),
            "passes ms: stab 1.000 fields 0.000 hist 0.000 pre 0.000 state 0.000 main 0.000 blit 0.000 debris 2.000\n");
  EXPECT_EQ(gpu.misuse, 0);
}

TEST(PassTimer, EachContextGetsItsOwnQueriesAndItsLastInstanceDeletesThem) {
  fxtest::FakeGpuQueries gpu;
  CapturedStream out;
  PassTimer timer(true, gpu, out.file, &fakeCurrentContext);
  gpu.elapsedByOrder.assign(16, 1000000);
  // Two instances on context 1, one on context 2, rendering in turn: 30 calls in all.
  timer.attach(1);
  timer.attach(1);
  timer.attach(2);
  for (int i = 0; i < 30; ++i) {
    currentContext = 1 + static_cast<std::uintptr_t>(i % 2);
    renderCall(timer);
  }
  EXPECT_EQ(gpu.made.size(), 16u) << "eight names per context";
  EXPECT_EQ(gpu.misuse, 0);
  EXPECT_EQ(out.text(),
            "passes ms: stab 1.000 fields 1.000 hist 1.000 pre 1.000 state 1.000 main 1.000 blit 1.000 debris 1.000\n");
  // Context 1 keeps its names while one of its instances is left; context 2's go with its
  // one instance, deleted while context 2 is current.
  currentContext = 1;
  timer.detach(1);
  EXPECT_TRUE(gpu.removed.empty());
  currentContext = 2;
  timer.detach(2);
  EXPECT_EQ(gpu.removed, std::vector<std::uint32_t>(gpu.made.begin() + 8, gpu.made.end()));
  currentContext = 1;
  timer.detach(1);
  EXPECT_EQ(gpu.removed.size(), 16u);
  EXPECT_EQ(gpu.misuse, 0);
  // A context used again starts with new names.
  timer.attach(1);
  renderCall(timer);
  EXPECT_EQ(gpu.made.size(), 24u);
  EXPECT_EQ(gpu.misuse, 0);
}

}  // namespace
