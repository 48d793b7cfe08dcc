// The Nodeweave point table on real GL. The point-table program writes one texel per grid
// cell, holding its point and the next cell's along x; the main pass reads eight of them
// instead of working out its 16 grid points per pixel. For
// every pixel, also with the picture displaced as far as the inertia stage can move it, the
// 16 entries it reads must equal bit for bit what the main program computes from the
// formulas of the network's grid points (written out here as the pass did before the table).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fxbase/point_table_rules.h"
#include "gl/glsl_probe.h"
#include "glsl_texts.h"

namespace {

const std::vector<std::string> kNodeweaveParameters = {"Mode", "Cell",      "Density", "Link",
                                                       "Hue",  "Fill",      "Volume_3D", "Mix"};

// The main program's own working of the 4 x 4 points around the pixel's cell, with the
// wobble shared per row and column, against the table read as the main pass reads it, two
// points per entry (an inactive point far away, at kOffPoint): r = how many of the 16
// differ, g = the first that does (-1 when none), b = how many are active.
const char* const kInlineAgainstTable = R"glsl(
    vec2 P = toP(uv + probeShift);
    float cs = Cell / 1080.0;
    vec2 id0 = floor(P / cs);
    vec2 wob[4];
    for (int k = 0; k < 4; k++) {
        vec2 v = id0 + vec2(float(k - 1));
        wob[k] = 0.1 * vec2(sin(0.7 * time + v.y), cos(0.6 * time + v.x));
    }
    float differ = 0.0;
    float first = -1.0;
    float live = 0.0;
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            vec2 id = id0 + vec2(float(c - 1), float(r - 1));
            vec2 p = (id + 0.5 + (hash22(1.3 * id) - 0.5) * 0.8 + vec2(wob[r].x, wob[c].y)) * cs;
            float on = step(0.5, maskAt(toUV(p))) * step(hash21(2.1 * id), Density);
            vec4 entry = fxPointAt(id0 + vec2(float(c - c % 2 - 1), float(r - 1)));
            vec2 t = c % 2 == 0 ? entry.xy : entry.zw;
            if (any(notEqual(t, on > 0.5 ? p : kOffPoint))) {
                differ += 1.0;
                if (first < 0.0) first = float(r * 4 + c);
            }
            live += on;
        }
    }
    return vec4(differ, first, live, 1.0);
)glsl";

// A keyed subject: an opaque ellipse with a luma ramp on transparency, faint stripes around.
host::Image picture(int w, int h) {
  host::Image img = host::Image::filled(w, h, 0, 0, 0, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float fx = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
      const float fy = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
      const float ex = (fx - 0.45f) / 0.3f, ey = (fy - 0.5f) / 0.4f;
      const float a = ex * ex + ey * ey < 1.0f ? 1.0f : (x % 5 == 0 ? 0.3f : 0.0f);
      float* p = img.at(x, y);
      p[0] = a * fx;
      p[1] = a * fy;
      p[2] = a * 0.2f;
      p[3] = a;
    }
  return img;
}

struct TableCase {
  const char* what;
  int width, height;  // the main pass's resolution
  float cell, density, time;
  float scope, maskSource;  // "Full Frame" 0 / "Person" 1; "Alpha" 0 / "Luma Key" 1
  float shiftX, shiftY;     // uv displacement, up to the inertia stage's reach (0.04)
};

std::ostream& operator<<(std::ostream& out, const TableCase& c) { return out << c.what; }

std::vector<probe::Uniform> uniformsOf(const TableCase& c, const fx::PointTableLayout& layout) {
  return {{"resolution", {static_cast<float>(c.width), static_cast<float>(c.height)}},
          {"time", {c.time}},
          {"Cell", {c.cell}},
          {"Density", {c.density}},
          {"Scope", {c.scope}},
          {"Mask_Source", {c.maskSource}},
          {"Luma_Key", {0.12f}},
          {"fxPointOrigin", {static_cast<float>(layout.originX), static_cast<float>(layout.originY)}},
          {"probeShift", {c.shiftX, c.shiftY}}};
}

class PointTableGl : public ::testing::TestWithParam<TableCase> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(probe::useProbeContext(&error)) << error;
  }
};

TEST_P(PointTableGl, HoldsWhatTheMainPassWouldWorkOut) {
  const TableCase& c = GetParam();
  const fx::PointTableLayout layout =
      fx::pointTableLayout(static_cast<float>(c.width), static_cast<float>(c.height), c.cell, 1080.0f);
  const host::Image input = picture(c.width, c.height);
  std::string error;

  probe::Request points;
  points.program = probe::Program::Points;
  points.effect = glsl::effects_nodeweave;
  points.parameters = kNodeweaveParameters;
  points.width = layout.width;
  points.height = layout.height;
  points.uniforms = uniformsOf(c, layout);
  points.textures.push_back({"inputTexture", input, false});
  const std::optional<host::Image> table = probe::run(points, &error);
  ASSERT_TRUE(table) << error;

  std::string nodeweave = glsl::effects_nodeweave;
  nodeweave.replace(nodeweave.find("void main()"), 11, "void nodeweaveMain()");
  probe::Request main;
  main.effect = nodeweave + probe::probeEffect(kInlineAgainstTable, "uniform vec2 probeShift;");
  main.switches = fx::AssemblySwitches{true, true, true};
  main.parameters = kNodeweaveParameters;
  main.width = c.width;
  main.height = c.height;
  main.uniforms = uniformsOf(c, layout);
  main.textures.push_back({"inputTexture", input, false});
  main.textures.push_back({"fxPointTable", *table, true});
  const std::optional<host::Image> seen = probe::run(main, &error);
  ASSERT_TRUE(seen) << error << "\n" << probe::fragmentText(main);

  int wrong = 0;
  double active = 0;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const float* v = seen->at(x, y);
      active += v[2];
      if (v[0] != 0.0f && ++wrong <= 3) {
        ADD_FAILURE() << c.what << ": pixel (" << x << ", " << y << ") reads " << v[0]
                      << " entries unlike the main pass's own, the first at " << static_cast<int>(v[1]);
      }
    }
  EXPECT_EQ(wrong, 0) << c.what << ": pixels whose entries differ (table " << layout.width << " x " << layout.height
                      << " from cell " << layout.originX << ", " << layout.originY << ")";
  EXPECT_GT(active, 0.0) << c.what << ": no active point anywhere, nothing was compared";
}

INSTANTIATE_TEST_SUITE_P(
    Nodeweave, PointTableGl,
    ::testing::Values(
        TableCase{"defaults, full frame", 320, 180, 14.0f, 0.8f, 3.25f, 0.0f, 0.0f, 0.0f, 0.0f},
        TableCase{"smallest cells, alpha subject, late clock", 320, 180, 6.0f, 0.8f, 4000.5f, 1.0f, 0.0f, 0.0f, 0.0f},
        TableCase{"portrait, largest cells, luma key, displaced right and down", 180, 320, 60.0f, 0.3f, 17.0f,
                  1.0f, 1.0f, 0.04f, -0.04f},
        TableCase{"odd cell, displaced left and up", 400, 225, 9.5f, 1.0f, 0.5f, 1.0f, 0.0f, -0.04f, 0.04f}),
    [](const auto& tp) { return "Case" + std::to_string(tp.index); });

}  // namespace
