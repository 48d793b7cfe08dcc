#include "fields/physics_field.h"

#include <iterator>

#include "fields/field_rules.h"
#include "glsl_texts.h"
#include "kit/gl.h"
#include "kit/gl_state.h"
#include "pass/draw_pass.h"

namespace fields {

bool PhysicsField::compilePhysics(const std::string& passVertex) {
  return physics_.compile(passVertex, glsl::fields_physics);
}

bool PhysicsField::compileInertiaFilter(const std::string& passVertex) {
  return inertiaFilter_.compile(passVertex, glsl::fields_inertia_filter);
}

void PhysicsField::run(const pass::FrameContext& frame, FieldTargets& t, const kit::Quad& quad, float inertia) {
  stateFbo_.create();
  glBindFramebuffer(GL_FRAMEBUFFER, stateFbo_.name());
  // Output 0 is the body/spring state the effects read, output 1 its companion.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.phys.older().texture(), 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, t.physV.older().texture(), 0);
  static const GLenum kBuffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  static_assert(std::size(kBuffers) <= kit::kDrawBuffersUsed, "the host state guard covers too few draw buffers");
  glDrawBuffers(2, kBuffers);

  physics_.use();
  physics_.setInt("fieldTex", 0);
  physics_.setInt("physTex", 1);
  physics_.setInt("physVTex", 2);
  physics_.setVec2("fieldTexel", frame.fieldTexelX(), frame.fieldTexelY());
  physics_.setFloat("dt", frame.step);
  physics_.setFloat("warm", t.physicsWarmUp.warm());
  physics_.setFloat("inertia", inertia);
  physics_.setFloat("stage", 1.0f);
  pass::drawPass(quad, stateFbo_.name(), 0, 0, t.width, t.height,
           {{0, t.maskHistory.newest().texture()}, {1, t.phys.newest().texture()}, {2, t.physV.newest().texture()}});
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
  physics_.release();
  inertiaFilter_.release();
  stateFbo_.release();
}

}  // namespace fields
