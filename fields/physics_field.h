#pragma once
// Body velocity and the inertial spring, and the low-pass of the spring the picture rides on
// (generic-inertia effects). A gradient pass prepares what the physics window reads; one draw then writes
// both halves of the physics state.
#include "fields/field_targets.h"
#include "kit/program.h"
#include "kit/quad.h"
#include "pass/frame_context.h"
#include "pass/output_set.h"

namespace fields {

class PhysicsField {
 public:
  bool compilePhysics(const std::string& passVertex);
  bool compileInertiaFilter(const std::string& passVertex);
  // The gradient pass and both physics stages; reads this frame's mask and last frame's
  // physics state.
  void run(const pass::FrameContext& frame, FieldTargets& targets, const kit::Quad& quad, float inertia);
  // Low-passes the displacement into the inertia target.
  void runInertiaFilter(const pass::FrameContext& frame, FieldTargets& targets, const kit::Quad& quad);
  void release();

 private:
  kit::Program gradient_, physics_, inertiaFilter_;
  pass::OutputSet gradientOutputs_;  // the gradient and neighbour targets
  pass::OutputSet stateOutputs_;     // the two state targets
};

}  // namespace fields
