#pragma once
// The parameter settings the benchmark times: the defaults and one change each, or a
// parameter that takes the next of its values every frame.
#include <utility>
#include <vector>

namespace bench {

struct Cycle {
  const char* param = nullptr;  // none when null
  std::vector<float> values;    // frame n gets values[n % size]
};

struct Scenario {
  const char* name;
  std::vector<std::pair<const char*, float>> params;  // by parameter name; option values are indices
  Cycle cycle = {};
};

const std::vector<Scenario>& scenarios();

// The same setting with every point of the network off (Density 0): the picture the network
// is drawn over, for the A/B mode's coverage figures.
Scenario withoutNetwork(const Scenario& s);

}  // namespace bench
