// The physics field: body velocity and the inertial spring as the built framework stores
// them, read back through the field_probe test effect and compared with values computed from
// the pass formulas; the inertia filter; and the physics program on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "field_probe_rig.h"
#include "glsl_texts.h"
#include "kit/gl_loader.h"
#include "kit/program.h"
#include "kit/quad.h"
#include "kit/render_target.h"

namespace {

using namespace fieldtest;

// ---- physics -------------------------------------------------------------------------------

// A flat grey disc of radius 0.12 (in picture heights) at (cx, 0.5), its edge softened over a
// few pixels: a body whose whole picture moves with it.
host::Image disc(float cx, int w = kW, int h = kH) {
  return picture(w, h, [=](int x, int y) {
    const float px = (static_cast<float>(x) + 0.5f) / static_cast<float>(h);
    const float py = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
    const float d = std::hypot(px - cx * static_cast<float>(w) / static_cast<float>(h), py - 0.5f);
    const float a = std::clamp((0.12f - d) * 100.0f, 0.0f, 1.0f);
    return Texel{0.6f * a, 0.6f * a, 0.6f * a, a};
  });
}

// The disc's centre on frame f of a slide: still for 5 frames, then 3 pixels per frame to
// the right for 30 frames, then still again.
float slidePosition(int f) {
  constexpr float kStart = 0.3f, kSpeed = 3.0f / kW;
  return kStart + kSpeed * static_cast<float>(std::clamp(f - 4, 0, 30));
}
constexpr int kSlideStops = 35;  // first frame with the disc at rest again

struct BodyMotion {
  float vx = 0, vy = 0, dx = 0, dy = 0;  // means over the body
  float maxDisplacement = 0;             // over the whole field
};
BodyMotion bodyMotion(const Texture& phys, float cx) {
  BodyMotion m;
  int n = 0;
  for (int y = 0; y < phys.height; ++y)
    for (int x = 0; x < phys.width; ++x) {
      const Texel t = phys.texel(x, y);
      m.maxDisplacement = std::max({m.maxDisplacement, std::fabs(t[2]), std::fabs(t[3])});
      const float px = (static_cast<float>(x) + 0.5f) / static_cast<float>(phys.height);
      const float py = (static_cast<float>(y) + 0.5f) / static_cast<float>(phys.height);
      if (std::hypot(px - cx * static_cast<float>(phys.width) / static_cast<float>(phys.height), py - 0.5f) > 0.1f)
        continue;
      m.vx += t[0];
      m.vy += t[1];
      m.dx += t[2];
      m.dy += t[3];
      ++n;
    }
  const float count = static_cast<float>(std::max(n, 1));
  m.vx /= count;
  m.vy /= count;
  m.dx /= count;
  m.dy /= count;
  return m;
}

TEST(FieldsGl, PhysicsOfASlidingCutOut) {
  struct Row {
    const char* what;
    float inertia;
  };
  for (const Row& row : {Row{"Inertia 1", 1.0f}, Row{"Inertia 0", 0.0f}}) {
    SCOPED_TRACE(row.what);
    Rig rig;
    ASSERT_TRUE(rig.ok());
    rig.set("Edge_Smooth", 0);
    rig.set("Inertia", row.inertia);
    float minDx = 0, maxDxAfterStop = 0, maxDisplacement = 0, lastSpeed = 0;
    const int frames = row.inertia > 0 ? kSlideStops + 16 : 16;
    for (int f = 0; f < frames; ++f) {
      SCOPED_TRACE("frame " + std::to_string(f));
      rig.frame(disc(slidePosition(f)), kPhys);
      const BodyMotion m = bodyMotion(rig.read(), slidePosition(f));
      maxDisplacement = std::max(maxDisplacement, m.maxDisplacement);
      if (f < 5) {
        // Motionless: no flow, no velocity, no push.
        EXPECT_EQ(m.vx, 0.0f);
        EXPECT_EQ(m.maxDisplacement, 0.0f);
      } else if (f >= 15 && f < kSlideStops) {
        // The body moves to the right at 0.375 uv/s.
        EXPECT_GT(m.vx, 0.1f);
        EXPECT_LT(std::fabs(m.vy), 0.1f * m.vx);
      } else if (f > kSlideStops) {
        // At rest again: the velocity dies away.
        EXPECT_LT(std::hypot(m.vx, m.vy), lastSpeed);
      }
      if (f < kSlideStops) minDx = std::min(minDx, m.dx);
      if (f >= kSlideStops) maxDxAfterStop = std::max(maxDxAfterStop, m.dx);
      lastSpeed = std::hypot(m.vx, m.vy);
      if (row.inertia == 0.0f) {
        EXPECT_EQ(m.maxDisplacement, 0.0f) << "no push, no displacement";
      }
    }
    EXPECT_LE(maxDisplacement, fieldref::roundToHalf(0.08f));
    if (row.inertia > 0) {
      EXPECT_LT(minDx, -0.005f) << "the spring lags behind the body when it starts";
      EXPECT_GT(maxDxAfterStop, 0.005f) << "and swings past when it stops";
      EXPECT_GT(maxDisplacement, 0.079f) << "this slide is strong enough to reach the limit";
    }
  }
}

// The physics state of one frame of a disc sliding as `position` says, checked texel by texel
// against the formulas, given the mask of that frame and both halves of the previous frame's
// state. Each instance shows one target per frame, so three identical instances are run side
// by side.
void expectPhysicsStateFollowsTheFormulas(const std::function<float(int)>& position) {
  constexpr int kChecked = 12;  // mid-slide, with velocity, spring and neighbourhood at work
  Rig a, b, c;
  ASSERT_TRUE(a.ok() && b.ok() && c.ok());
  for (Rig* r : {&a, &b, &c}) r->set("Edge_Smooth", 0);
  Texture previousPhys, previousCompanion, mask, phys, companion;
  for (int f = 0; f <= kChecked; ++f) {
    const host::Image pic = disc(position(f));
    const bool before = f == kChecked - 1, checked = f == kChecked;
    a.frame(pic, before ? kPhys : checked ? kMask : kOff);
    b.frame(pic, before ? kPhysCompanion : checked ? kPhys : kOff);
    c.frame(pic, checked ? kPhysCompanion : kOff);
    if (before) {
      previousPhys = a.read();
      previousCompanion = b.read();
    }
  }
  mask = a.read();
  phys = b.read();
  companion = c.read();

  fieldref::PhysicsUniforms u;  // 60 fps, warm, Inertia 1
  const Texture expected = Texture::generate(kW, kH, [&](int x, int y) {
    const fieldref::PhysicsTexels t = fieldref::physicsAt(mask, previousPhys, previousCompanion, u, x, y);
    return Texel{t.phys[0], t.phys[1], t.phys[2], t.phys[3]};
  });
  const Texture expectedCompanion = Texture::generate(kW, kH, [&](int x, int y) {
    return fieldref::physicsAt(mask, previousPhys, previousCompanion, u, x, y).companion;
  });
  auto channel = [](const Texture& t, int ch) { return [&t, ch](int x, int y) { return t.texel(x, y)[ch]; }; };
  // Velocities are stored as half floats (steps of 2^-11 relative); the solve divides sums
  // of products of mask differences, so the GPU's own rounding shows at about 1e-3 uv/s.
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_TRUE(channelNear(phys, channel(expected, ch), ch, 4e-3f)) << "body velocity";
    EXPECT_TRUE(channelNear(companion, channel(expectedCompanion, ch), ch, 4e-3f)) << "spring velocity";
  }
  for (int ch = 2; ch < 4; ++ch) {
    EXPECT_TRUE(channelNear(phys, channel(expected, ch), ch, 1e-4f)) << "displacement";
    // A linear read at the texel centre on llvmpipe blends in a trace of the neighbours.
    EXPECT_TRUE(channelNear(companion, channel(expectedCompanion, ch), ch, kHalfTol)) << "stored mask";
  }
}

TEST(FieldsGl, PhysicsStateFollowsTheFormulasTexelByTexel) { expectPhysicsStateFollowsTheFormulas(slidePosition); }

// A disc sliding out across the right edge of the frame: the window of the texels near the
// edge reads the gradient beyond it, which the gradient pass's border holds.
TEST(FieldsGl, PhysicsStateFollowsTheFormulasAcrossTheFrameEdge) {
  expectPhysicsStateFollowsTheFormulas([](int f) { return slidePosition(f) + 0.6f; });
}

TEST(FieldsGl, InertiaFilterIsRoundOnScreen) {
  // A 2560 x 1600 output renders above 4 million pixels: the low-pass moves to the field.
  constexpr int kVw = 2560, kVh = 1600, kFieldH = 300;
  Rig physics(kVw, kVh), inertia(kVw, kVh);
  ASSERT_TRUE(physics.ok() && inertia.ok());
  for (Rig* r : {&physics, &inertia}) r->set("Edge_Smooth", 0);
  constexpr int kChecked = 10;
  for (int f = 0; f <= kChecked; ++f) {
    const host::Image pic = disc(slidePosition(f), kW, kFieldH);
    physics.frame(pic, f == kChecked ? kPhys : kOff);
    inertia.frame(pic, f == kChecked ? kInertia : kOff);
  }
  const Texture phys = physics.read(kW, kFieldH), filtered = inertia.read(kW, kFieldH);
  const float aspYX = static_cast<float>(kVh) / static_cast<float>(kVw);
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_TRUE(channelNear(filtered, [&](int x, int y) { return fieldref::inertiaFilterAt(phys, aspYX, x, y)[ch]; }, ch,
                            2e-4f));
  }
  EXPECT_TRUE(channelNear(filtered, [](int, int) { return 0.0f; }, 2, 0.0f));
  EXPECT_TRUE(channelNear(filtered, [](int, int) { return 1.0f; }, 3, 0.0f));
  // The test can tell: a disc round in uv would differ.
  EXPECT_FALSE(channelNear(filtered, [&](int x, int y) { return fieldref::inertiaFilterAt(phys, 1.0f, x, y)[0]; }, 0,
                           2e-4f));
}

// The pipeline writes both halves of the physics state with one draw into two targets, from
// what the gradient pass prepared; `stage` still lets a single-target draw write either
// half, with identical values.
TEST(FieldsGl, PhysicsProgramWritesEitherHalfByStage) {
  testenv::context();
  ASSERT_TRUE(kit::ensureGlLoaded());
  constexpr int w = 64, h = 36;
  auto texture = [&](const std::function<Texel(float, float)>& f) {
    kit::RenderTarget t;
    EXPECT_TRUE(t.create(w, h, GL_RGBA32F));
    const Texture data = Texture::generate(w, h, [&](int x, int y) {
      return f((static_cast<float>(x) + 0.5f) / w, (static_cast<float>(y) + 0.5f) / h);
    });
    glBindTexture(GL_TEXTURE_2D, t.texture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_FLOAT, data.rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
  };
  // A blob moved since last frame, with some velocity and spring state left over.
  kit::RenderTarget field = texture([](float u, float v) {
    const float g = std::exp(-((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 20.0f);
    return Texel{g, g, g, 0.3f + 0.2f * u};
  });
  kit::RenderTarget phys = texture([](float u, float v) { return Texel{0.2f * u, -0.1f * v, 0.01f * u, -0.02f * v}; });
  kit::RenderTarget companion = texture([](float u, float v) {
    const float g = std::exp(-((u - 0.47f) * (u - 0.47f) + (v - 0.5f) * (v - 0.5f)) * 20.0f);
    return Texel{0.1f * v, 0.05f * u, g, 0.3f + 0.2f * u};
  });
  constexpr int border = 4;
  kit::RenderTarget outA, outB, single, gradient, neighbour;
  ASSERT_TRUE(outA.create(w, h, GL_RGBA32F) && outB.create(w, h, GL_RGBA32F) && single.create(w, h, GL_RGBA32F));
  ASSERT_TRUE(gradient.create(w + 2 * border, h + 2 * border, GL_RGBA32F) &&
              neighbour.create(w + 2 * border, h + 2 * border, GL_RGBA32F));
  kit::Quad quad;
  kit::Program gradientProgram, program;
  ASSERT_TRUE(quad.create());
  ASSERT_TRUE(gradientProgram.compile(glsl::pass_quad_vertex, glsl::fields_physics_gradient));
  ASSERT_TRUE(program.compile(glsl::pass_quad_vertex, glsl::fields_physics));

  const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  auto twoOutputs = [&](const kit::RenderTarget& first, const kit::RenderTarget& second) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, first.texture(), 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, second.texture(), 0);
    glDrawBuffers(2, buffers);
    return fbo;
  };
  const GLuint prepared = twoOutputs(gradient, neighbour);
  const GLuint both = twoOutputs(outA, outB);

  const GLuint units[5] = {field.texture(), phys.texture(), companion.texture(), gradient.texture(),
                           neighbour.texture()};
  auto drawWith = [&](GLuint fbo, int vw, int vh, int unitCount) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, vw, vh);
    for (int u = 0; u < unitCount; ++u) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
      glBindTexture(GL_TEXTURE_2D, units[u]);
    }
    quad.draw();
    for (int u = 0; u < unitCount; ++u) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
      glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
  };
  gradientProgram.use();
  gradientProgram.setInt("fieldTex", 0);
  gradientProgram.setInt("physTex", 1);
  gradientProgram.setInt("physVTex", 2);
  gradientProgram.setInt("border", border);
  drawWith(prepared, w + 2 * border, h + 2 * border, 3);

  auto draw = [&](GLuint fbo, float stage) {
    program.use();
    program.setInt("fieldTex", 0);
    program.setInt("physTex", 1);
    program.setInt("physVTex", 2);
    program.setInt("gradientTex", 3);
    program.setInt("neighbourTex", 4);
    program.setInt("border", border);
    program.setVec2("fieldTexel", 1.0f / w, 1.0f / h);
    program.setFloat("dt", 1.0f / 60.0f);
    program.setFloat("warm", 1.0f);
    program.setFloat("inertia", 1.0f);
    program.setFloat("stage", stage);
    drawWith(fbo, w, h, 5);
  };
  auto read = [&](const kit::RenderTarget& t) { return readRegion(t.framebuffer(), w, h); };


  draw(both, 1.0f);
  const Texture physHalf = read(outA), companionHalf = read(outB);
  draw(single.framebuffer(), 1.0f);
  EXPECT_EQ(read(single).rgba, physHalf.rgba) << "stage 1 writes the physTex half";
  draw(single.framebuffer(), 0.0f);
  EXPECT_EQ(read(single).rgba, companionHalf.rgba) << "stage 0 writes the physVTex half";
  // And the halves are what the formulas give.
  const Texture f = read(field), p = read(phys), c = read(companion);
  const fieldref::PhysicsTexels expected = fieldref::physicsAt(f, p, c, {}, 32, 18);
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_NEAR(physHalf.texel(32, 18)[ch], expected.phys[ch], 1e-3f) << ch;
    EXPECT_NEAR(companionHalf.texel(32, 18)[ch], expected.companion[ch], 1e-3f) << ch;
  }

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &both);
  glDeleteFramebuffers(1, &prepared);
  for (kit::RenderTarget* t : {&field, &phys, &companion, &outA, &outB, &single, &gradient, &neighbour}) t->release();
  gradientProgram.release();
  program.release();
  quad.release();
  glUseProgram(0);  // the tests after this one share the context
}

}  // namespace
