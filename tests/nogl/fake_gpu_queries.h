#pragma once
// A GPU query backend for tests without a GPU: timestamps take the value of `gpuNow`,
// results of recorded queries become available only while `resultsReady` is true, and
// every misuse a real driver would punish (reading an unfinished result, two elapsed
// queries open at once, using a deleted name) is counted.
#include <cstdint>
#include <map>
#include <vector>

#include "diagnostics/gpu_queries.h"

namespace fxtest {

class FakeGpuQueries final : public diagnostics::GpuQueries {
 public:
  std::uint64_t gpuNow = 0;
  bool resultsReady = true;
  // Result of the elapsed-time queries by the order their names were made (0 = first).
  std::vector<std::uint64_t> elapsedByOrder;

  std::vector<std::uint32_t> made;     // every name ever made, in order
  std::vector<std::uint32_t> removed;  // every name deleted, in order
  int calls = 0;
  int timestampsRecorded = 0;
  int elapsedBegun = 0;
  int misuse = 0;        // invalid names, nested or unmatched elapsed queries
  int waitedReads = 0;   // results read before they were available

  void make(std::uint32_t* names, int count) override {
    ++calls;
    for (int i = 0; i < count; ++i) {
      names[i] = nextName_++;
      made.push_back(names[i]);
      live_[names[i]] = Query{};
    }
  }
  void remove(const std::uint32_t* names, int count) override {
    ++calls;
    for (int i = 0; i < count; ++i) {
      if (live_.erase(names[i]) == 0) ++misuse;
      removed.push_back(names[i]);
    }
  }
  void recordTimestamp(std::uint32_t name) override {
    ++calls;
    ++timestampsRecorded;
    Query* q = find(name);
    if (!q) return;
    q->recorded = true;
    q->value = gpuNow;
  }
  void beginElapsed(std::uint32_t name) override {
    ++calls;
    ++elapsedBegun;
    Query* q = find(name);
    if (open_ != 0) ++misuse;
    if (!q) return;
    open_ = name;
  }
  void endElapsed() override {
    ++calls;
    if (open_ == 0) {
      ++misuse;
      return;
    }
    Query& q = live_[open_];
    q.recorded = true;
    const std::size_t order = static_cast<std::size_t>(open_ - 1);  // names are made as 1, 2, 3 ...
    q.value = order < elapsedByOrder.size() ? elapsedByOrder[order] : 0;
    open_ = 0;
  }
  bool resultAvailable(std::uint32_t name) override {
    ++calls;
    Query* q = find(name);
    return q && q->recorded && resultsReady;
  }
  std::uint64_t result(std::uint32_t name) override {
    ++calls;
    Query* q = find(name);
    if (!q) return 0;
    if (!q->recorded || !resultsReady) ++waitedReads;
    return q->value;
  }

  std::size_t liveCount() const { return live_.size(); }

 private:
  struct Query {
    bool recorded = false;
    std::uint64_t value = 0;
  };
  Query* find(std::uint32_t name) {
    auto it = live_.find(name);
    if (it == live_.end()) {
      ++misuse;
      return nullptr;
    }
    return &it->second;
  }
  std::map<std::uint32_t, Query> live_;
  std::uint32_t nextName_ = 1;
  std::uint32_t open_ = 0;
};

}  // namespace fxtest
