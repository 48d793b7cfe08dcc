#pragma once
// The parameter settings the benchmark times: the defaults and one change each.
#include <utility>
#include <vector>

namespace bench {

struct Scenario {
  const char* name;
  std::vector<std::pair<const char*, float>> params;  // by parameter name; option values are indices
};

const std::vector<Scenario>& scenarios();

}  // namespace bench
