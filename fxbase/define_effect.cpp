// The set-up part of the framework: common parameters and shader texts, once per object.
#include <algorithm>
#include <string>

#include "debris/materials.h"
#include "fxbase/fx_base.h"
#include "fxbase/shader_assembly.h"

namespace fx {

void FXBase::DefineEffect(const std::string& effectText, int studio3D, int autoDebrisRow, int scopeKind) {
  autoDebrisRow_ = std::clamp(autoDebrisRow, 0, debris::kMaterialRowCount - 1);
  studio3D_ = (studio3D & 0xFF) != 0;
  frameworkMotion_ = Params().find("Motion_Sens") < 0;
  genericInertia_ = effectText.find("bodyVel") == std::string::npos && effectText.find("inertia") == std::string::npos;

  if (frameworkMotion_) {
    AddOptionParam("Motion_Mode", {"No Motion", "Motion"}, 0);
    AddRangeParam("Motion", 0.0f, 1.0f, 1.0f);
    AddRangeParam("Motion_Sens", 0.0f, 1.0f, 0.6f);
    AddRangeParam("Motion_Decay", 0.0f, 0.99f, 0.92f);
  }
  if (studio3D_) AddRangeParam("Studio_3D", 0.0f, 1.0f, 0.0f);
  AddRangeParam("Debris", 0.0f, 1.0f, 0.35f);
  AddRangeParam("Collide", 0.0f, 1.0f, 1.0f);
  AddRangeParam("Ground", 0.0f, 1.0f, 1.0f);
  AddOptionParam("Material", {debris::kMaterialLabels.begin(), debris::kMaterialLabels.end()}, 0);
  AddRangeParam("Edge_Smooth", 0.0f, 1.0f, 0.8f);
  AddRangeParam("Inertia", 0.0f, 2.0f, 1.0f);
  AddOptionParam("Scope", {"Full Frame", "Person"}, scopeKind == 2 ? 0 : 1);
  AddOptionParam("Mask_Source", {"Alpha (TarnAlpha)", "Luma Key"}, scopeKind == 1 ? 1 : 0);
  AddRangeParam("Luma_Key", 0.0f, 1.0f, 0.12f);
  AddOptionParam("Render_Scale", {"Auto", "Full", "75%", "50%"}, 0);

  // Hosts show underscores as spaces; shaders and the pipeline keep the real names.
  for (kit::Param& p : Params().all()) {
    p.displayName = p.name;
    std::replace(p.displayName.begin(), p.displayName.end(), '_', ' ');
  }

  if (pointTableConfig_.enabled) effectParams_.pointCell = pointTableConfig_.cellParameter;
  frameworkParams_.resolve(Params(), frameworkMotion_, effectParams_);

  AssemblySwitches switches;
  switches.genericInertia = genericInertia_;
  switches.make3D = studio3D_;
  switches.motionReveal = frameworkMotion_;
  SetFragmentShader(assembleMainText(effectText, switches, RestSwitches{restSwitches_}));
  mainVariants_.configure(MainVertexText(), effectText, switches, restSwitches_);
  if (preConfig_.enabled) preText_ = assemblePreText(effectText, restSwitches_);
  if (stateConfig_.enabled) stateText_ = assembleStateText(effectText, restSwitches_);
  if (pointTableConfig_.enabled) pointsText_ = assemblePointsText(effectText, restSwitches_);
}

}  // namespace fx
