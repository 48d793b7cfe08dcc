#pragma once
// Body velocity and the inertial spring, and the optional low-pass of the spring for large
// renders. One draw writes both halves of the physics state.
#include "fields/field_targets.h"
#include "kit/framebuffer.h"
#include "kit/program.h"
#include "kit/quad.h"
#include "pass/frame_context.h"

namespace fields {

class PhysicsField {
 public:
  bool compilePhysics(const std::string& passVertex);
  bool compileInertiaFilter(const std::string& passVertex);
  // Both physics stages; reads this frame's mask and last frame's physics state.
  void run(const pass::FrameContext& frame, FieldTargets& targets, const kit::Quad& quad, float inertia);
  // Low-passes the displacement into the inertia target.
  void runInertiaFilter(const pass::FrameContext& frame, FieldTargets& targets, const kit::Quad& quad);
  void release();

 private:
  kit::Program physics_, inertiaFilter_;
  kit::Framebuffer stateFbo_;  // the two state targets are attached to it for each draw
};

}  // namespace fields
