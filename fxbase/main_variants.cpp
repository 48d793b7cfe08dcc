/*
 * Caches variants of the main program, keyed by which optional parts are active. configure records
 * the texts and switches and works out which parts the main program carries. program masks a
 * frame's parts with carried. It returns null when the result equals the main program's own parts;
 * otherwise it builds the variant once from switchesFor and returns it.
 */
#include "fxbase/main_variants.h"

#include <algorithm>

namespace fx {

void MainVariants::configure(const std::string& vertexText, const std::string& effectText,
                             const AssemblySwitches& main) {
  vertexText_ = vertexText;
  effectText_ = effectText;
  main_ = main;
  // Switches from kMaxRestSwitches on have no bit: every variant carries them.
  const std::size_t keyed = std::min(main.rest.names.size(), kMaxRestSwitches);
  // The main program works out the relief's slopes itself, so it draws whether or not the
  // slopes pass ran.
  carriedParts_.studio3D = main.make3D;
  carriedParts_.reveal = main.motionReveal;
  // With 3 keyed switches the mask is binary 111, or 7; with none it is 0.
  carriedParts_.activeRestSwitches = (1u << keyed) - 1u;
  carriedParts_.inertia = main.genericInertia;
  carriedParts_.outline = true;
  carriedParts_.reliefSlopes = true;
  // mainParts_ is carriedParts_ passed through carried, so outline and relief slopes drop to false
  // when Studio 3D is not carried.
  mainParts_ = carried(carriedParts_);
}

MainParts MainVariants::carried(const MainParts& parts) const {
  MainParts p;
  p.studio3D = parts.studio3D && carriedParts_.studio3D;
  p.reveal = parts.reveal && carriedParts_.reveal;
  p.activeRestSwitches = parts.activeRestSwitches & carriedParts_.activeRestSwitches;
  p.inertia = parts.inertia && carriedParts_.inertia;
  // Outline and slopes test p.studio3D rather than carriedParts_, so they only count while the
  // Studio 3D stage itself is active.
  p.outline = p.studio3D && parts.outline;
  p.reliefSlopes = p.studio3D && parts.reliefSlopes;
  return p;
}

AssemblySwitches MainVariants::switchesFor(const MainParts& parts) const {
  AssemblySwitches s = main_;
  s.make3D = parts.studio3D;
  s.motionReveal = parts.reveal;
  s.genericInertia = parts.inertia;
  // The outline is left out only inside an active Studio 3D stage whose outline rests.
  s.outlineLeftOut = parts.studio3D && !parts.outline;
  s.slopesFromPass = parts.reliefSlopes;
  s.rest.active = parts.activeRestSwitches;
  return s;
}

kit::Program* MainVariants::program(const MainParts& parts, const kit::Plugin& plugin) {
  const MainParts key = carried(parts);
  // Until configure sets a vertex text, no variant is built and the main program draws.
  if (key == mainParts_ || vertexText_.empty()) return nullptr;
  auto it = variants_.find(key);
  if (it == variants_.end()) {
    const std::string fragment = plugin.ComposeFragment(assembleMainText(effectText_, switchesFor(key)));
    // try_emplace constructs the lazy program in place from the vertex and fragment texts, keyed
    // by the masked parts.
    it = variants_.try_emplace(key, vertexText_, fragment).first;
  }
  // A variant that is not ready yields null, and the caller draws with the main program.
  return it->second.ready() ? &it->second.program() : nullptr;
}

void MainVariants::release() {
  for (auto& [parts, variant] : variants_) variant.release();
}

}  // namespace fx
