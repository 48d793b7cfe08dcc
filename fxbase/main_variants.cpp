#include "fxbase/main_variants.h"

#include <algorithm>

namespace fx {

void MainVariants::configure(const std::string& vertexText, const std::string& effectText,
                             const AssemblySwitches& main, const std::vector<std::string>& restSwitches) {
  vertexText_ = &vertexText;
  effectText_ = effectText;
  main_ = main;
  restSwitches_ = restSwitches;
  // Switches from kMaxRestSwitches on have no bit: every variant carries them.
  const std::size_t keyed = std::min(restSwitches.size(), kMaxRestSwitches);
  const unsigned allSwitches = (1u << keyed) - 1u;
  // The main program reads either low-pass path, so its key claims the pre-filtered one too;
  // it works out the relief's slopes itself, so it draws whether or not the slopes pass ran.
  MainParts all;
  all.studio3D = main.make3D;
  all.reveal = main.motionReveal;
  all.activeRestSwitches = allSwitches;
  all.inertia = main.genericInertia;
  all.inertiaPreFiltered = main.genericInertia;
  all.outline = true;
  all.reliefSlopes = true;
  mainKey_ = key(all);
}

kit::Program* MainVariants::program(std::uint64_t key, const kit::Plugin& plugin) {
  key &= mainKey_;
  if (key == mainKey_ || !vertexText_) return nullptr;
  auto it = variants_.find(key);
  if (it == variants_.end()) {
    AssemblySwitches switches = main_;
    switches.make3D = (key & 1u) != 0;
    switches.motionReveal = (key & 2u) != 0;
    switches.genericInertia = (key & kInertiaBit) != 0;
    if (switches.genericInertia) {
      switches.inertiaPath = (key & kInertiaPreBit) != 0 ? InertiaPath::PreFiltered : InertiaPath::NineTaps;
    }
    const auto active = static_cast<unsigned>((key >> 2) & ((1u << kMaxRestSwitches) - 1u));
    // The library defines the switch as 1 where it is not defined before it.
    std::string studio3DSwitches;
    if (switches.make3D && (key & kOutlineBit) == 0) studio3DSwitches += "#define FX_STUDIO_OUTLINE 0\n";
    if (switches.make3D && (key & kReliefSlopesBit) != 0) studio3DSwitches += "#define FX_RELIEF_SLOPES 1\n";
    const std::string text = plugin.ComposeFragment(
        studio3DSwitches + assembleMainText(effectText_, switches, RestSwitches{restSwitches_, active}));
    it = variants_.try_emplace(key, vertexText_->c_str(), text).first;
  }
  return it->second.program.ready() ? &it->second.program.program() : nullptr;
}

void MainVariants::release() {
  for (auto& [key, variant] : variants_) variant.program.release();
}

}  // namespace fx
