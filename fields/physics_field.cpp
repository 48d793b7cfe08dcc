/*
 * Advances the physics state once per frame in two draws. The gradient pass reads the newest mask
 * and both halves of last frame's state into the bordered gradient and neighbour targets; the
 * physics pass reads all of them and writes the older halves of phys and physV in one draw, after
 * which both pairs flip so they keep the same newest index. runInertiaFilter reads the newest
 * phys, so it belongs after run.
 */
#include "fields/physics_field.h"

#include "fields/field_rules.h"
#include "glsl_texts.h"
#include "pass/draw_pass.h"
#include "pass/texture_units.h"

namespace fields {

namespace units = pass::units;

bool PhysicsField::compilePhysics(const std::string& passVertex) {
  return gradient_.compile(passVertex, glsl::fields_physics_gradient) &&
         physics_.compile(passVertex, glsl::fields_physics);
}

bool PhysicsField::compileInertiaFilter(const std::string& passVertex) {
  return inertiaFilter_.compile(passVertex, glsl::fields_inertia_filter);
}

void PhysicsField::run(const pass::FrameContext& frame, FieldTargets& t, const kit::Quad& quad, float inertia) {
  // Taken before any flip, so both draws read last frame's state.
  const unsigned mask = t.maskHistory.newest().texture();
  const unsigned phys = t.phys.newest().texture();
  const unsigned physV = t.physV.newest().texture();

  gradientOutputs_.bind({t.gradient.texture(), t.neighbour.texture()});
  gradient_.use();
  gradient_.setInt("border", kPhysicsBorder);
  // The viewport covers the bordered size, 488 texels wide for a 480-wide field.
  pass::drawPass(gradient_, quad, gradientOutputs_.framebuffer(),
                 pass::Viewport{0, 0, t.gradient.width(), t.gradient.height()},
                 {{units::kFieldTex, mask}, {units::kPhysTex, phys}, {units::kPhysVTex, physV}});

  // Output 0 is the body/spring state the effects read, output 1 its companion.
  stateOutputs_.bind({t.phys.older().texture(), t.physV.older().texture()});
  physics_.use();
  physics_.setInt("border", kPhysicsBorder);
  physics_.setVec2("fieldTexel", frame.fieldTexelX(), frame.fieldTexelY());
  // This frame's step, where the mask and motion rates use the previous one.
  physics_.setFloat("dt", frame.step);
  physics_.setFloat("warm", t.physicsWarmUp.warm());
  physics_.setFloat("inertia", inertia);
  physics_.setFloat("stage", 1.0f);
  // The state is drawn at the field size, not the bordered size.
  pass::drawPass(physics_, quad, stateOutputs_.framebuffer(), pass::Viewport{0, 0, t.width, t.height},
                 {{units::kFieldTex, mask},
                  {units::kPhysTex, phys},
                  {units::kPhysVTex, physV},
                  {units::kGradientTex, t.gradient.texture()},
                  {units::kNeighbourTex, t.neighbour.texture()}});
  // Flipped together so both halves keep one newest index.
  t.phys.flip();
  t.physV.flip();
  t.physicsWarmUp.ran();
}

void PhysicsField::runInertiaFilter(const pass::FrameContext& frame, FieldTargets& t, const kit::Quad& quad) {
  inertiaFilter_.use();
  // Derived from the output viewport, not the field size.
  inertiaFilter_.setFloat("aspYX", inertiaAspectYX(frame.viewport.width, frame.viewport.height));
  pass::drawPass(inertiaFilter_, quad, t.inertia, {{units::kPhysTex, t.phys.newest().texture()}});
}

void PhysicsField::release() {
  gradient_.release();
  physics_.release();
  inertiaFilter_.release();
  gradientOutputs_.release();
  stateOutputs_.release();
}

}  // namespace fields
