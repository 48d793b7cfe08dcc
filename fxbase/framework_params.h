#pragma once
// The framework's common parameters, one row each in the host's order. Registration (by
// DefineEffect, after the effect's own parameters), where each sits in the parameter list,
// and every frame's read into FrameSettings all come from this table. Display names follow
// from the names by the one rule DefineEffect applies to every parameter.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fxbase/frame_settings.h"
#include "kit/params.h"

namespace fx {

// The highest `Inertia`.
inline constexpr float kInertiaMax = 2.0f;

// Which rows an effect is given.
enum class Offered { Always, WithFrameworkMotion, WithStudio3D };

// What DefineEffect decided about the effect: which rows it gets, and the effect's scope kind,
// which picks the defaults of `Scope` and `Mask_Source`.
struct FrameworkSetup {
  bool frameworkMotion = false;
  bool studio3D = false;
  int scopeKind = 0;
};

struct FrameworkParam {
  const char* name;
  Offered offered;
  // A ranged parameter: its range and default. An option: its labels in index order, and
  // its default index, or the rule that picks it from the scope kind.
  float min, max, defaultValue;
  const char* const* labels;
  std::size_t labelCount;  // 0 for a ranged parameter
  int (*defaultForScopeKind)(int scopeKind);
  // Writes the frame's value of the parameter (an option's index as a float) into its field.
  void (*fill)(FrameSettings& settings, float value);
};

// Every row, in registration order.
const std::vector<FrameworkParam>& frameworkParams();

// The effect's own parameters the framework reads, by name (empty: none).
struct EffectParamNames {
  std::string pointCell;                  // the point table's grid pitch
  std::vector<std::string> restSwitches;  // the parameters of the effect's rest switches
};

class FrameworkParams {
 public:
  // Registers the rows `setup` offers and remembers where each one sits.
  void add(kit::ParamList& params, const FrameworkSetup& setup);
  // Finds the effect's own parameters by name (the first of that name): its `Delay`, and
  // those named in `effect`. A rest-switch parameter that does not exist never rests.
  void findEffectParams(const kit::ParamList& params, const EffectParamNames& effect);
  FrameSettings read(const kit::ParamList& params) const;

 private:
  struct Registered {
    const FrameworkParam* row;
    std::uint32_t index;
  };
  std::vector<Registered> registered_;
  bool motion_ = false;
  int delay_ = -1, pointCell_ = -1;
  std::vector<int> restSwitches_;
};

}  // namespace fx
