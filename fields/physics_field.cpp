#include "fields/physics_field.h"

#include "fields/field_rules.h"
#include "glsl_texts.h"
#include "pass/draw_pass.h"

namespace fields {

bool PhysicsField::compilePhysics(const std::string& passVertex) {
  return gradient_.compile(passVertex, glsl::fields_physics_gradient) &&
         physics_.compile(passVertex, glsl::fields_physics);
}

bool PhysicsField::compileInertiaFilter(const std::string& passVertex) {
  return inertiaFilter_.compile(passVertex, glsl::fields_inertia_filter);
}

void PhysicsField::run(const pass::FrameContext& frame, FieldTargets& t, const kit::Quad& quad, float inertia) {
  const unsigned mask = t.maskHistory.newest().texture();
  const unsigned phys = t.phys.newest().texture();
  const unsigned physV = t.physV.newest().texture();

  gradientOutputs_.bind({t.gradient.texture(), t.neighbour.texture()});
  gradient_.use();
  gradient_.setInt("fieldTex", 0);
  gradient_.setInt("physTex", 1);
  gradient_.setInt("physVTex", 2);
  gradient_.setInt("border", kPhysicsBorder);
  pass::drawPass(quad, gradientOutputs_.framebuffer(), 0, 0, t.gradient.width(), t.gradient.height(), {{0, mask}, {1, phys}, {2, physV}});

  // Output 0 is the body/spring state the effects read, output 1 its companion.
  stateOutputs_.bind({t.phys.older().texture(), t.physV.older().texture()});
  physics_.use();
  physics_.setInt("fieldTex", 0);
  physics_.setInt("physTex", 1);
  physics_.setInt("physVTex", 2);
  physics_.setInt("gradientTex", 3);
  physics_.setInt("neighbourTex", 4);
  physics_.setInt("border", kPhysicsBorder);
  physics_.setVec2("fieldTexel", frame.fieldTexelX(), frame.fieldTexelY());
  physics_.setFloat("dt", frame.step);
  physics_.setFloat("warm", t.physicsWarmUp.warm());
  physics_.setFloat("inertia", inertia);
  physics_.setFloat("stage", 1.0f);
  pass::drawPass(quad, stateOutputs_.framebuffer(), 0, 0, t.width, t.height,
           {{0, mask}, {1, phys}, {2, physV}, {3, t.gradient.texture()}, {4, t.neighbour.texture()}});
  t.phys.flip();
  t.physV.flip();
  t.physicsWarmUp.ran();
}

void PhysicsField::runInertiaFilter(const pass::FrameContext& frame, FieldTargets& t, const kit::Quad& quad) {
  inertiaFilter_.use();
  inertiaFilter_.setInt("physTex", 0);
  inertiaFilter_.setFloat("aspYX", inertiaAspectYX(frame.viewport[2], frame.viewport[3]));
  pass::drawPass(quad, t.inertia, {{0, t.phys.newest().texture()}});
}

void PhysicsField::release() {
  gradient_.release();
  physics_.release();
  inertiaFilter_.release();
  gradientOutputs_.release();
  stateOutputs_.release();
}

}  // namespace fields
