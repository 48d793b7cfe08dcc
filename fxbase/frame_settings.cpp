/*
 * Separates finding parameters from reading them: resolve looks up each framework parameter's
 * index by name, and read turns those stored indices into one frame's FrameSettings. A parameter
 * that is not found keeps a negative index and reads as 0, except Delay, Studio_3D and the point
 * cell, which stay empty.
 */
#include "fxbase/frame_settings.h"

#include "fxbase/shader_assembly.h"

namespace fx {

namespace {
// A parameter the framework reads but did not find (before DefineEffect) reads as 0.
float valueAt(const kit::ParamList& params, int index) {
  return index >= 0 ? params.value(static_cast<std::uint32_t>(index)) : 0.0f;
}
}  // namespace

void FrameworkParams::resolve(const kit::ParamList& params, bool withMotion, const EffectParamNames& effect) {
  // Reset so that without motion read leaves s.motion empty.
  motion_.reset();
  if (withMotion) {
    motion_ = Motion{params.find("Motion_Mode"), params.find("Motion"), params.find("Motion_Sens"),
                     params.find("Motion_Decay")};
  }
  debris_ = params.find("Debris");
  collide_ = params.find("Collide");
  ground_ = params.find("Ground");
  material_ = params.find("Material");
  edgeSmooth_ = params.find("Edge_Smooth");
  inertia_ = params.find("Inertia");
  scope_ = params.find("Scope");
  maskSource_ = params.find("Mask_Source");
  lumaKey_ = params.find("Luma_Key");
  renderScale_ = params.find("Render_Scale");
  delay_ = params.find("Delay");
  studio3D_ = params.find("Studio_3D");
  // An empty name gets -1 without a lookup.
  pointCell_ = effect.pointCell.empty() ? -1 : params.find(effect.pointCell.c_str());
  // Cleared so a second resolve does not append to the first list.
  restSwitches_.clear();
  for (const std::string& name : effect.restSwitches) restSwitches_.push_back(params.find(name.c_str()));
}

FrameSettings FrameworkParams::read(const kit::ParamList& params) const {
  FrameSettings s;
  if (motion_) {
    s.motion = MotionSettings{valueAt(params, motion_->mode), valueAt(params, motion_->amount),
                              valueAt(params, motion_->sens), valueAt(params, motion_->decay)};
  }
  s.debris = valueAt(params, debris_);
  s.collide = valueAt(params, collide_);
  s.ground = valueAt(params, ground_);
  s.material = valueAt(params, material_);
  s.edgeSmooth = valueAt(params, edgeSmooth_);
  s.inertia = valueAt(params, inertia_);
  s.scope = valueAt(params, scope_);
  s.maskSource = valueAt(params, maskSource_);
  s.lumaKey = valueAt(params, lumaKey_);
  s.renderScale = valueAt(params, renderScale_);
  // Set only when found, so an effect without Delay sees no value rather than 0.
  if (delay_ >= 0) s.delay = valueAt(params, delay_);
  if (studio3D_ >= 0) s.studio3D = valueAt(params, studio3D_);
  if (pointCell_ >= 0) s.pointCell = valueAt(params, pointCell_);
  // A part rests where its parameter is at most 0.001; one without its parameter never does.
  for (std::size_t i = 0; i < restSwitches_.size() && i < kMaxRestSwitches; ++i) {
    const int index = restSwitches_[i];
    // With a value of 0.0005 the part rests and bit i stays 0; with 0.5, or with no parameter, the
    // bit is set. The negated test also counts a NaN value as active.
    if (index < 0 || !(valueAt(params, index) <= 0.001f)) s.activeRestSwitches |= 1u << i;
  }
  return s;
}

}  // namespace fx
