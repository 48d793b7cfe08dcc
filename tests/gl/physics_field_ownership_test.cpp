// The physics field's own framebuffer on a real context: it has one owner, also when the
// field is moved.
#include <gtest/gtest.h>

#include "fields/field_targets.h"
#include "fields/physics_field.h"
#include "gl_test_env.h"
#include "glsl_texts.h"
#include "kit/gl.h"
#include "kit/gl_loader.h"
#include "kit/quad.h"
#include "pass/frame_context.h"

namespace {

TEST(PhysicsFieldGl, MovedFieldLeavesItsFramebufferToTheNewOwner) {
  testenv::context();
  ASSERT_TRUE(kit::ensureGlLoaded());
  fields::FieldTargets targets;
  bool reallocated = false;
  ASSERT_TRUE(targets.ensure(16, false, false, &reallocated));
  kit::Quad quad;
  ASSERT_TRUE(quad.create());
  fields::PhysicsField physics;
  ASSERT_TRUE(physics.compilePhysics(glsl::pass_quad_vertex));
  pass::FrameContext frame;
  frame.fieldH = 16;
  physics.run(frame, targets, quad, 1.0f);
  // The draw leaves the field's own framebuffer bound.
  GLint own = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &own);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  ASSERT_NE(own, 0);

  fields::PhysicsField owner(std::move(physics));
  physics.release();  // the moved-from field owns nothing any more
  EXPECT_TRUE(glIsFramebuffer(static_cast<GLuint>(own))) << "the new owner's framebuffer was deleted";
  owner.release();
  EXPECT_FALSE(glIsFramebuffer(static_cast<GLuint>(own)));
  targets.release();
  quad.release();
  glUseProgram(0);  // the tests after this one share the context
}

}  // namespace
