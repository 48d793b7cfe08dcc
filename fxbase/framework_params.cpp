/*
 * Holds the table of the framework's common parameters, and the class that registers them with the
 * host's parameter list and reads them back on each frame. frameworkParams builds the rows once.
 * add keeps the rows the setup offers and records the list index each one lands at.
 * findEffectParams looks up the effect's own Delay, point-cell and rest-switch parameters by name.
 * read turns the current values into a FrameSettings through each row's fill function, using only
 * indices that add and findEffectParams stored, so both must run before it.
 */
#include "fxbase/framework_params.h"

#include <array>
#include <iterator>

#include "debris/materials.h"
#include "fxbase/shader_assembly.h"
#include "pass/activity_rules.h"

namespace fx {

namespace {

constexpr std::array<const char*, 2> kMotionModeLabels = {"No Motion", "Motion"};
constexpr std::array<const char*, 2> kScopeLabels = {"Full Frame", "Person"};
constexpr std::array<const char*, 2> kMaskSourceLabels = {"Alpha (TarnAlpha)", "Luma Key"};
constexpr std::array<const char*, 4> kRenderScaleLabels = {"Auto", "Full", "75%", "50%"};

// Scope kind 2 gives "Full Frame", any other "Person"; kind 1 gives "Luma Key", any other
// "Alpha (TarnAlpha)".
int scopeDefault(int scopeKind) { return scopeKind == 2 ? 0 : 1; }
int maskSourceDefault(int scopeKind) { return scopeKind == 1 ? 1 : 0; }

// The kit stores an option's value as the index of its label.
int labelIndex(float value) { return static_cast<int>(value); }

// A ranged row has no labels and a labelCount of 0, which is how add tells it apart from an
// option.
FrameworkParam ranged(const char* name, Offered offered, float min, float max, float defaultValue,
                      void (*fill)(FrameSettings&, float)) {
  return {name, offered, min, max, defaultValue, nullptr, 0, nullptr, fill};
}

// An option spans 0 to N-1, so its value is a label index; for kScopeLabels, N is 2, giving min 0
// and max 1, and a defaultIndex of 0 is held as 0.0f.
template <std::size_t N>
FrameworkParam option(const char* name, Offered offered, const std::array<const char*, N>& labels, int defaultIndex,
                      int (*defaultForScopeKind)(int), void (*fill)(FrameSettings&, float)) {
  return {name, offered, 0.0f, static_cast<float>(N - 1), static_cast<float>(defaultIndex), labels.data(), N,
          defaultForScopeKind, fill};
}

// A value outside the three cases leaves the switch and reads as not offered.
bool offered(const FrameworkParam& row, const FrameworkSetup& setup) {
  switch (row.offered) {
    case Offered::Always:
      return true;
    case Offered::WithFrameworkMotion:
      return setup.frameworkMotion;
    case Offered::WithStudio3D:
      return setup.studio3D;
  }
  return false;
}

// A parameter the framework looked for and did not find reads as 0.
float valueAt(const kit::ParamList& params, int index) {
  // A negative index stands for a parameter that was not looked up or not found; the cast to
  // unsigned is only reached for 0 and above.
  return index >= 0 ? params.value(static_cast<std::uint32_t>(index)) : 0.0f;
}

}  // namespace

const std::vector<FrameworkParam>& frameworkParams() {
  using S = FrameSettings;
  // A function-local static built on the first call; its rows never move afterwards, and the row
  // pointers that add stores in registered_ rely on that.
  static const std::vector<FrameworkParam> rows = {
      option("Motion_Mode", Offered::WithFrameworkMotion, kMotionModeLabels, 0, nullptr,
             [](S& s, float v) { s.motion->mode = labelIndex(v); }),
      ranged("Motion", Offered::WithFrameworkMotion, 0.0f, 1.0f, 1.0f, [](S& s, float v) { s.motion->amount = v; }),
      ranged("Motion_Sens", Offered::WithFrameworkMotion, 0.0f, 1.0f, 0.6f, [](S& s, float v) { s.motion->sens = v; }),
      ranged("Motion_Decay", Offered::WithFrameworkMotion, 0.0f, 0.99f, 0.92f,
             [](S& s, float v) { s.motion->decay = v; }),
      ranged("Studio_3D", Offered::WithStudio3D, 0.0f, 1.0f, 0.0f, [](S& s, float v) { s.studio3D = v; }),
      ranged("Debris", Offered::Always, 0.0f, 1.0f, 0.35f, [](S& s, float v) { s.debris.amount = v; }),
      ranged("Collide", Offered::Always, 0.0f, 1.0f, 1.0f, [](S& s, float v) { s.debris.collide = v; }),
      ranged("Ground", Offered::Always, 0.0f, 1.0f, 1.0f, [](S& s, float v) { s.debris.ground = v; }),
      option("Material", Offered::Always, debris::kMaterialLabels, 0, nullptr,
             [](S& s, float v) { s.debris.material = labelIndex(v); }),
      ranged("Edge_Smooth", Offered::Always, 0.0f, 1.0f, 0.8f, [](S& s, float v) { s.mask.edgeSmooth = v; }),
      ranged("Inertia", Offered::Always, 0.0f, kInertiaMax, 1.0f, [](S& s, float v) { s.inertia = v; }),
      option("Scope", Offered::Always, kScopeLabels, 0, scopeDefault,
             [](S& s, float v) { s.mask.scope = labelIndex(v); }),
      option("Mask_Source", Offered::Always, kMaskSourceLabels, 0, maskSourceDefault,
             [](S& s, float v) { s.mask.maskSource = labelIndex(v); }),
      ranged("Luma_Key", Offered::Always, 0.0f, 1.0f, 0.12f, [](S& s, float v) { s.mask.lumaKey = v; }),
      option("Render_Scale", Offered::Always, kRenderScaleLabels, 0, nullptr,
             [](S& s, float v) { s.renderScale = labelIndex(v); }),
  };
  return rows;
}

void FrameworkParams::add(kit::ParamList& params, const FrameworkSetup& setup) {
  // Clearing first lets add run again without keeping rows from an earlier setup.
  registered_.clear();
  // read creates the motion settings only when this is set, because the motion rows' fill
  // functions write through s.motion.
  motion_ = setup.frameworkMotion;
  for (const FrameworkParam& row : frameworkParams()) {
    if (!offered(row, setup)) continue;
    // The index is the list's size just before the row is added, which is the slot it is about to
    // take; for example, after 5 effect parameters the first framework row gets index 5.
    registered_.push_back({&row, static_cast<std::uint32_t>(params.size())});
    if (row.labelCount == 0) {
      params.addRange(row.name, row.min, row.max, row.defaultValue);
    } else {
      // Scope with scopeKind 2 defaults to index 0, Full Frame; Mask_Source with scopeKind 1
      // defaults to index 1, Luma Key; rows without a rule use their stored default.
      const int defaultIndex =
          row.defaultForScopeKind ? row.defaultForScopeKind(setup.scopeKind) : static_cast<int>(row.defaultValue);
      params.addOption(row.name, {row.labels, row.labels + row.labelCount}, defaultIndex);
    }
  }
}

void FrameworkParams::findEffectParams(const kit::ParamList& params, const EffectParamNames& effect) {
  // Delay is looked up whatever names the effect gave; if the lookup misses, delay_ is negative
  // and read leaves s.delay unset.
  delay_ = params.find("Delay");
  // An empty name skips the lookup and marks the cell parameter as absent.
  pointCell_ = effect.pointCell.empty() ? -1 : params.find(effect.pointCell.c_str());
  restSwitches_.clear();
  // One index per switch, in AddRestSwitch order, kept even when the lookup fails so that entry i
  // still matches switch i.
  for (const std::string& name : effect.restSwitches) restSwitches_.push_back(params.find(name.c_str()));
}

FrameSettings FrameworkParams::read(const kit::ParamList& params) const {
  FrameSettings s;
  if (motion_) s.motion.emplace();
  // Registered indices come from add, so they are read with value directly and not through
  // valueAt.
  for (const Registered& r : registered_) r.row->fill(s, params.value(r.index));
  if (delay_ >= 0) s.delay = valueAt(params, delay_);
  if (pointCell_ >= 0) s.pointCell = valueAt(params, pointCell_);
  // A switch without its parameter never rests.
  for (std::size_t i = 0; i < restSwitches_.size() && i < kMaxRestSwitches; ++i) {
    const int index = restSwitches_[i];
    // Bit i stands for switch i, and switches from kMaxRestSwitches on get no bit; for example, an
    // active second switch sets bit 1, value 2.
    if (index < 0 || pass::restSwitchActive(valueAt(params, index))) s.activeRestSwitches |= 1u << i;
  }
  return s;
}

}  // namespace fx
