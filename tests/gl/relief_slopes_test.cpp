// Studio 3D's relief slopes pass on its own on a real context, against the differences of
// the field it reads.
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
#include "pass/draw_pass.h"
#include "pass/texture_units.h"

namespace {

using namespace fieldtest;

TEST(FieldsGl, ReliefSlopesAreTheFieldsDifferencesWithTheEdgeRepeated) {
  testenv::context();
  ASSERT_TRUE(kit::ensureGlLoaded());
  constexpr int w = 24, h = 14;
  const Texture field = Texture::generate(w, h, [](int x, int y) {
    return Texel{0.1f * static_cast<float>(x % 3), 0.3f + 0.02f * static_cast<float>(x * y % 7),
                 0.05f * static_cast<float>(x) + 0.01f * static_cast<float>(y * y), 0.7f - 0.03f * static_cast<float>(y)};
  });
  kit::RenderTarget fieldTarget, slopes;
  ASSERT_TRUE(fieldTarget.create(w, h, GL_RGBA32F) && slopes.create(w, h, GL_RGBA32F));
  glBindTexture(GL_TEXTURE_2D, fieldTarget.texture());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_FLOAT, field.rgba.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  kit::Quad quad;
  kit::Program program;
  ASSERT_TRUE(quad.create());
  ASSERT_TRUE(program.compile(glsl::pass_quad_vertex, glsl::fields_relief_slopes));
  program.use();
  pass::drawPass(program, quad, slopes, {{pass::units::kFieldTex, fieldTarget.texture()}});

  const Texture out = readRegion(slopes.framebuffer(), w, h);
  auto at = [&](int x, int y) { return field.texel(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Texel x1 = at(x + 2, y), x0 = at(x - 2, y), y1 = at(x, y + 2), y0 = at(x, y - 2);
      const Texel expected{0.65f * (x1[2] - x0[2]) + 0.35f * (x1[1] - x0[1]),
                           0.65f * (y1[2] - y0[2]) + 0.35f * (y1[1] - y0[1]), x1[3] - x0[3], y1[3] - y0[3]};
      for (int ch = 0; ch < 4; ++ch) {
        EXPECT_NEAR(out.texel(x, y)[ch], expected[ch], 1e-6f) << "texel " << x << ", " << y << " channel " << ch;
      }
    }
  for (kit::RenderTarget* t : {&fieldTarget, &slopes}) t->release();
  program.release();
  quad.release();
  glUseProgram(0);  // the tests after this one share the context
}

}  // namespace
