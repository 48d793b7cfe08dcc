// Writes every complete GLSL stage of the system into a folder for glslangValidator:
// each embedded text that starts with "#version" (a .vert or .frag by its name or content),
// the debris programs as the debris stage builds them in place of their files' texts, the
// assembled main, pre and state texts of an effect that touches the whole library, and the
// assembled main texts of the shipped effects.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "debris/materials.h"
#include "debris/program_texts.h"
#include "fxbase/shader_assembly.h"
#include "glsl_texts.h"
#include "tests/tools/kit_like_header.h"

namespace {

// Calls every library function and every guarded overload through the built-in name it
// replaces, so that each is type-checked with the arguments an effect would pass.
const char* const kLibraryEffect = R"glsl(
#define SETUP vec2 uv = i_uv / maxUV; vec2 P = toP(uv); vec4 s4 = srcPM(uv);
vec4 fxPre(vec2 uv) {
    return vec4(fbm2(uv * 4.0), fbm3(vec3(uv, time)), snoise(vec3(uv, 1.0)), vnoise(uv));
}
vec4 fxState(vec2 uv) {
    return stateAt(uv) * exp(-stateDt) + stateCell(uv) * float(stateIter) + preCell(uv);
}
void main() {
    SETUP
    vec4 acc = field(uv) + motionAt(uv) + stateAt(uv) + preAt(uv) + echoAt(echoCount - 1, uv) * echoAge.x;
    acc.xy += bodyVel(uv) + inertiaD(uv) + bodyVelP(uv) + inertiaP(uv) + fieldGrad(uv, 2) + toUV(P);
    acc.xy += rot2(beatClock) * P + hash22(P) + vec2(hash11(P.x), hash21(P)) + hash32(P).xy;
    acc.xy += preTexel + stateTexel + fieldTexel + fxUV0;
    acc.rgb += srcRGB(uv) + grad4(luma(s4.rgb), hex(0xFF8000), vec3(0.0), vec3(1.0), vec3(0.5));
    acc.rgb += vol3D(s4.rgb, uv, 0.5);
    acc += vol3DPM(s4, uv, 0.5) + make3DPM(s4, uv, 1.0, 1.0, 1.0);
    acc += rimTube3(uv, 1.0, vec3(0.0), vec3(1.0), vec3(1.0), 0.5, 0.0, 0.5);
    acc.a += maskAt(uv) * PX() * ASPECT() * PI / TAU;
    acc.x += pow(acc.x, 2.0) + pow(acc.xy, vec2(2.0)).x + pow(acc.xyz, vec3(2.0)).y + pow(acc, vec4(2.0)).z;
    acc.y += sqrt(acc.y) + sqrt(acc.xy).x + sqrt(acc.xyz).y + sqrt(acc).z + inversesqrt(acc.y);
    acc.z += log(acc.z) + log(acc.xyz).x + log2(acc.z) + log2(acc.xyz).y;
    acc.w += atan(acc.x, acc.y) + atan(acc.z);
    acc.xy += normalize(acc.xy);
    acc.xyz += normalize(acc.xyz);
    acc += normalize(acc);
    acc.x += smoothstep(0.0, 1.0, acc.x);
    acc.xy += smoothstep(0.0, 1.0, acc.xy) + smoothstep(vec2(0.0), vec2(1.0), acc.xy);
    acc.xyz += smoothstep(0.0, 1.0, acc.xyz) + smoothstep(vec3(0.0), vec3(1.0), acc.xyz);
    acc += smoothstep(0.0, 1.0, acc) + smoothstep(vec4(0.0), vec4(1.0), acc);
    vec3 col = acc.rgb;
    float alpha = acc.a;
    hudOver(col, alpha, vec4(0.1));
    fragColor = safePM(over(outPM(col, alpha), vec4(0.0)));
}
)glsl";

// Effect texts the plug-ins ship, with the parameters they register (their uniforms).
struct ShippedEffect {
  const char* path;
  std::vector<std::string> parameters;
  fx::AssemblySwitches switches;
};
const ShippedEffect kShippedEffects[] = {
    {"effects/nodeweave.glsl", {"Mode", "Cell", "Density", "Link", "Hue", "Fill", "Volume_3D", "Mix"}, {true, true, true}},
};

// The debris programs, made of their files' texts with the debris definitions.
struct BuiltText {
  const char* name;
  std::string text;
};
std::vector<BuiltText> debrisPrograms() {
  std::vector<BuiltText> programs = {{"debris/simulation.glsl", debris::simulationText()},
                                     {"debris/atlas.glsl", debris::atlasText()},
                                     {"debris/bins.glsl", debris::binsText()},
                                     {"debris/composite.glsl", debris::compositeText()},
                                     {"debris/composite.glsl piece pass", debris::pieceTableText()}};
  for (int row = 0; row < debris::kMaterialRowCount; ++row) {
    programs.push_back({"debris/composite.glsl of a material", debris::compositeTextForRow(row)});
  }
  return programs;
}

const char* embeddedText(const std::string& path) {
  for (unsigned i = 0; i < glsl::kAllCount; ++i) {
    if (path == glsl::kAll[i].path) return glsl::kAll[i].text;
  }
  return nullptr;
}

bool endsWith(const std::string& s, const char* tail) {
  const std::size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Vertex programs are named *_vertex.glsl; a text that writes gl_Position is one too.
bool isVertexStage(const std::string& path, const std::string& text) {
  return endsWith(path, "_vertex.glsl") || endsWith(path, "_vert.glsl") ||
         text.find("gl_Position") != std::string::npos;
}

std::string fileName(std::string path) {
  path = path.substr(0, path.find(".glsl"));
  for (char& c : path) {
    if (c == '/') c = '_';
  }
  return path;
}

bool write(const std::string& folder, const std::string& name, const std::string& text) {
  const std::string path = folder + "/" + name;
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s\n", name.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = true;

  const std::vector<BuiltText> debrisTexts = debrisPrograms();
  auto built = [&](const std::string& path) {
    for (const BuiltText& t : debrisTexts) {
      if (path == t.name) return true;
    }
    return false;
  };
  for (unsigned i = 0; i < glsl::kAllCount; ++i) {
    const std::string path = glsl::kAll[i].path;
    const std::string text = glsl::kAll[i].text;
    if (text.rfind("#version", 0) != 0 || built(path)) continue;  // a piece of a program, or built below
    ok = write(folder, fileName(path) + (isVertexStage(path, text) ? ".vert" : ".frag"), text) && ok;
  }
  for (std::size_t i = 0; i < debrisTexts.size(); ++i) {
    ok = write(folder, fileName(debrisTexts[i].name) + "_" + std::to_string(i) + ".frag", debrisTexts[i].text) && ok;
  }

  for (int bits = 0; bits < 8; ++bits) {
    const fx::AssemblySwitches s{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
    const std::string name = std::string("assembled_main_g") + (s.genericInertia ? "1" : "0") +
                             "_m" + (s.make3D ? "1" : "0") + "_r" + (s.motionReveal ? "1" : "0") + ".frag";
    ok = write(folder, name,
               testkit::kitLikeHeader(testkit::commonParameters(s)) + fx::assembleMainText(kLibraryEffect, s)) &&
         ok;
  }
  const std::string header = testkit::kitLikeHeader(testkit::commonParameters({true, true, true}));
  ok = write(folder, "assembled_pre.frag", header + fx::assemblePreText(kLibraryEffect)) && ok;
  ok = write(folder, "assembled_state.frag", header + fx::assembleStateText(kLibraryEffect)) && ok;

  for (const ShippedEffect& e : kShippedEffects) {
    const char* text = embeddedText(e.path);
    if (!text) {
      std::fprintf(stderr, "effect text %s is not embedded\n", e.path);
      ok = false;
      continue;
    }
    std::vector<std::string> parameters = e.parameters;
    const std::vector<std::string> common = testkit::commonParameters(e.switches);
    parameters.insert(parameters.end(), common.begin(), common.end());
    std::string name = std::string("assembled_") + e.path;
    for (char& c : name) {
      if (c == '/' || c == '.') c = '_';
    }
    ok = write(folder, name + ".frag", testkit::kitLikeHeader(parameters) + fx::assembleMainText(text, e.switches)) && ok;
  }
  return ok ? 0 : 1;
}
