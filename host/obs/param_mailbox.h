#pragma once
// Parameter values on their way from OBS's properties, set on the interface thread, to the
// effect instance, which only the graphics thread may call: the newest value of every
// parameter, which of them the instance has not taken yet, and event buttons pressed.
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace obsfx {

struct ParamValue {
  std::uint32_t index = 0;
  float number = 0;     // every parameter type but text and file
  std::string text;     // text and file parameters
  bool isText = false;

  bool operator==(const ParamValue& o) const {
    return index == o.index && number == o.number && text == o.text && isText == o.isText;
  }
};

class ParamMailbox {
 public:
  // The values set in the properties, one for each parameter that has one: each that differs
  // from what was posted before is taken by the next take(). An effect of its own (another
  // parameter list) starts with reset().
  void post(const std::vector<ParamValue>& values);
  // An event parameter's button: the instance gets 1, and 0 on the take after.
  void press(std::uint32_t index);
  // Forgets every value, change and press.
  void reset();

  // The changed values since the last take, then the events (pressed: 1, released: 0).
  std::vector<ParamValue> take();
  // Every value posted (a new instance starts at its defaults), then the events.
  std::vector<ParamValue> takeAll();

 private:
  std::vector<ParamValue> takeLocked(bool all);

  std::mutex mutex_;
  std::vector<ParamValue> values_;
  std::vector<bool> changed_;
  std::set<std::uint32_t> pressed_, released_;
};

}  // namespace obsfx
