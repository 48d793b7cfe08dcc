// The guarded built-ins (shaders/safe_math.glsl) on real GL, called by their built-in names
// in a probe effect that assembly rewrites, against their stated values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "gl/glsl_probe.h"
#include "gl/library_probe_support.h"

namespace {

using namespace librarytest;

// ---------------------------------------------------------------------------- safe maths

TEST_F(ShaderLibraryGl, GuardedBuiltInsGiveTheirStatedValues) {
  // Written with the built-in names: assembly renames them to the guarded overloads.
  const float ln30 = std::log(1e-30f);
  const float lb30 = std::log2(1e-30f);
  const float pi = 3.14159265f;
  checkDataCases({
      {"smoothstep equal edges, at the edge", "vec4(smoothstep(d.x, d.y, d.z))", {0.5f, 0.5f, 0.5f, 0}, {1, 1, 1, 1}, 0},
      {"smoothstep equal edges, below", "vec4(smoothstep(d.x, d.y, d.z))", {0.5f, 0.5f, 0.4f, 0}, {0, 0, 0, 0}, 0},
      {"smoothstep reversed edges", "vec4(smoothstep(d.x, d.y, d.z))", {1, 0, 0.25f, 0}, {0.84375f, 0.84375f, 0.84375f, 0.84375f}, 1e-6f},
      {"smoothstep scalar edges, vec4", "smoothstep(0.0, 1.0, d)", {-1, 0.5f, 2, 0.25f}, {0, 0.5f, 1, 0.15625f}, 1e-6f},
      {"smoothstep scalar edges, vec3", "vec4(smoothstep(d.x, d.y, vec3(0.25, 0.5, 0.75)), 0.0)", {1, 0, 0, 0},
       {0.84375f, 0.5f, 0.15625f, 0}, 1e-6f},
      {"smoothstep vec2 edges, one pair equal", "vec4(smoothstep(d.xy, d.zw, vec2(0.5)), 0.0, 0.0)", {0.5f, 0, 0.5f, 1},
       {1, 0.5f, 0, 0}, 1e-6f},
      {"smoothstep vec3 edges", "vec4(smoothstep(d.xyz, vec3(1.0), vec3(0.5)), 0.0)", {0, 0.5f, 1, 0}, {0.5f, 0, 0, 0}, 1e-6f},
      {"normalize zero vec3", "vec4(normalize(d.xyz), 0.0)", {0, 0, 0, 0}, {0, 0, 1, 0}, 0},
      {"normalize zero vec2", "vec4(normalize(d.xy), 0.0, 0.0)", {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
      {"normalize zero vec4", "normalize(d)", {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
      {"normalize vec2", "vec4(normalize(d.xy), 0.0, 0.0)", {3, 4, 0, 0}, {0.6f, 0.8f, 0, 0}, 1e-6f},
      {"normalize vec4", "normalize(d)", {0, 0, 0, 2}, {0, 0, 0, 1}, 1e-6f},
      {"pow(0, 0)", "vec4(pow(d.x, d.y))", {0, 0, 0, 0}, {1, 1, 1, 1}, 1e-6f},
      {"pow(-2, 2)", "vec4(pow(d.x, d.y))", {-2, 2, 0, 0}, {0, 0, 0, 0}, 1e-30f},
      {"pow vec4", "pow(d, vec4(2.0))", {-1, 0, 2, 3}, {0, 0, 4, 9}, 1e-5f},
      {"pow vec2 and vec3", "vec4(pow(d.xy, vec2(0.5)), pow(d.zzw, vec3(2.0)).xy)", {4, -4, 3, 0}, {2, 0, 9, 9}, 1e-5f},
      {"sqrt negative", "vec4(sqrt(d.x))", {-4, 0, 0, 0}, {0, 0, 0, 0}, 0},
      {"sqrt vectors", "vec4(sqrt(d.xy), sqrt(d.zww).x, sqrt(d).w)", {-1, 4, 9, 16}, {0, 2, 3, 4}, 1e-6f},
      {"inversesqrt stays the built-in", "vec4(inversesqrt(d.x))", {4, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}, 1e-6f},
      {"atan(0, 0)", "vec4(atan(d.x, d.y))", {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
      {"atan(1, -1)", "vec4(atan(d.x, d.y))", {1, -1, 0, 0}, {0.75f * pi, 0.75f * pi, 0.75f * pi, 0.75f * pi}, 1e-5f},
      {"atan of a ratio", "vec4(atan(d.x))", {1, 0, 0, 0}, {0.25f * pi, 0.25f * pi, 0.25f * pi, 0.25f * pi}, 1e-5f},
      {"log and log2 of 0 and -1", "vec4(log(d.x), log2(d.x), log(d.y), log2(d.y))", {0, -1, 0, 0},
       {ln30, lb30, ln30, lb30}, 1e-3f},
      {"log vec3", "vec4(log(d.xyz), 0.0)", {0, 1, 2.718281828f, 0}, {ln30, 0, 1, 0}, 1e-3f},
      {"log2 vec3", "vec4(log2(d.xyz), 0.0)", {0, 1, 8, 0}, {lb30, 0, 3, 0}, 1e-3f},
  });
  EXPECT_NEAR(ln30, -69.0776f, 1e-3f);
  EXPECT_NEAR(lb30, -99.6578f, 1e-3f);
}

}  // namespace
