// The set-up part of the framework: common parameters and shader texts, once per object.
#include <algorithm>
#include <string>

#include "debris/materials.h"
#include "fxbase/fx_base.h"
#include "fxbase/shader_assembly.h"

namespace fx {

void FXBase::DefineEffect(const std::string& effectText, int studio3D, int autoDebrisRow, int scopeKind) {
  // Out-of-range rows are pulled in: -1 becomes row 0.
  autoDebrisRow_ = std::clamp(autoDebrisRow, 0, debris::kMaterialRowCount - 1);
  // Only the low byte counts, so 256 reads as off.
  studio3D_ = (studio3D & 0xFF) != 0;
  // The framework offers its motion controls only when the effect has no Motion_Sens of its own.
  frameworkMotion_ = Params().find("Motion_Sens") < 0;
  // A plain substring search, so either word anywhere in the text, comments included, switches the
  // generic inertia off.
  genericInertia_ = effectText.find("bodyVel") == std::string::npos && effectText.find("inertia") == std::string::npos;

  // Added before the renaming loop, so the framework's parameters get display names too.
  frameworkParams_.add(Params(), FrameworkSetup{frameworkMotion_, studio3D_, scopeKind});
  // Hosts show underscores as spaces; shaders and the pipeline keep the real names.
  for (kit::Param& p : Params().all()) {
    p.displayName = p.name;
    std::replace(p.displayName.begin(), p.displayName.end(), '_', ' ');
  }
  // Set before findEffectParams so the point-table cell parameter is looked up with the others.
  if (pointTableConfig_.enabled) effectParams_.pointCell = pointTableConfig_.cellParameter;
  frameworkParams_.findEffectParams(Params(), effectParams_);

  AssemblySwitches switches;
  switches.genericInertia = genericInertia_;
  switches.make3D = studio3D_;
  switches.motionReveal = frameworkMotion_;
  switches.rest.names = restSwitches_;
  SetFragmentShader(assembleMainText(effectText, switches));
  // The variants get the same switches as the main shader, so they stay in step with it.
  mainVariants_.configure(MainVertexText(), effectText, switches);
  // Each optional text is assembled only for an enabled configuration.
  if (preConfig_.enabled) preText_ = assemblePreText(effectText, restSwitches_);
  if (stateConfig_.enabled) stateText_ = assembleStateText(effectText, restSwitches_);
  if (pointTableConfig_.enabled) pointsText_ = assemblePointsText(effectText, restSwitches_);
}

}  // namespace fx
