#pragma once
// What the shader-library tests share: pixels and data texels, the fixture that runs a
// probe effect on the probe context, cases evaluated one per pixel of a draw, and probes
// that read a field.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gl/glsl_probe.h"

namespace librarytest {

using Rgba = std::array<float, 4>;

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

// Texels given row by row from the bottom.
inline host::Image texels(int w, int h, const std::vector<Rgba>& values) {
  host::Image img;
  img.width = w;
  img.height = h;
  for (const Rgba& v : values) img.rgba.insert(img.rgba.end(), v.begin(), v.end());
  img.rgba.resize(static_cast<std::size_t>(w) * h * 4, 0.0f);
  return img;
}

template <typename F>
inline host::Image texelsFrom(int w, int h, F f) {
  host::Image img = host::Image::filled(w, h, 0, 0, 0, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgba v = f(x, y);
      for (int c = 0; c < 4; ++c) img.at(x, y)[c] = v[static_cast<std::size_t>(c)];
    }
  return img;
}

inline probe::Uniform value(const std::string& name, std::vector<float> v) { return {name, std::move(v), false}; }

inline Rgba pixel(const host::Image& img, int x, int y = 0) {
  const float* p = img.at(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// Per-channel comparison; tolerance 0 asks for the exact value.
inline void expectNear(const Rgba& actual, const Rgba& expected, float tolerance, const std::string& what) {
  for (std::size_t c = 0; c < 4; ++c) {
    if (tolerance == 0.0f) {
      EXPECT_EQ(actual[c], expected[c]) << what << ", channel " << c;
    } else {
      EXPECT_NEAR(actual[c], expected[c], tolerance) << what << ", channel " << c;
    }
  }
}

class ShaderLibraryGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(probe::useProbeContext(&error)) << error;
  }

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(probe::useProbeContext(&error)) << error;
  }

  static host::Image run(const probe::Request& r) {
    std::string error;
    std::optional<host::Image> img = probe::run(r, &error);
    if (!img) {
      ADD_FAILURE() << error;
      return host::Image::filled(r.width, r.height, kNaN, kNaN, kNaN, kNaN);
    }
    return *img;
  }
};


struct DataCase {
  const char* what;
  std::string expr;  // GLSL vec4 expression of `d`, this case's data texel, or statements with a return
  Rgba data;
  Rgba expected;
  float tolerance;
};

// Evaluates every case in its own pixel of one draw; arguments arrive through a float texture
// so that nothing is folded at compile time.
inline host::Image runDataCases(const std::vector<DataCase>& cases) {
  std::string body = "vec4 d = texelFetch(probeData, ivec2(px.x, 0), 0);\n";
  std::vector<Rgba> data;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const bool statements = cases[i].expr.find("return") != std::string::npos;
    body += "if (px.x == " + std::to_string(i) + ") { " + (statements ? "" : "return ") + cases[i].expr + "; }\n";
    data.push_back(cases[i].data);
  }
  body += "return vec4(-1.0);";
  probe::Request r;
  r.width = static_cast<int>(cases.size());
  r.effect = probe::probeEffect(body, "uniform sampler2D probeData;");
  r.textures.push_back({"probeData", texels(r.width, 1, data), true});
  std::string error;
  std::optional<host::Image> img = probe::run(r, &error);
  if (!img) {
    ADD_FAILURE() << error;
    return host::Image::filled(r.width, 1, kNaN, kNaN, kNaN, kNaN);
  }
  return *img;
}

inline void checkDataCases(const std::vector<DataCase>& cases) {
  const host::Image img = runDataCases(cases);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    expectNear(pixel(img, static_cast<int>(i)), cases[i].expected, cases[i].tolerance, cases[i].what);
  }
}

// A 16 x 16 field drawn at 16 x 16, so every neighbour read lands on a texel centre.
inline probe::Request fieldProbe(const host::Image& field, const std::string& body) {
  probe::Request r;
  r.width = field.width;
  r.height = field.height;
  r.effect = probe::probeEffect(body);
  r.textures.push_back({"maskField", field, false});
  r.uniforms.push_back(value("fieldTexel", {1.0f / float(field.width), 1.0f / float(field.height)}));
  return r;
}

inline std::string vec4Literal(const Rgba& v) {
  return "vec4(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ", " +
         std::to_string(v[3]) + ")";
}

}  // namespace librarytest
