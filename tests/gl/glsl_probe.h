#pragma once
// Runs GLSL on the real driver and reads the results back as floats: an effect text is
// assembled like any effect (common library, safe maths, wrapper), put behind a kit-like
// header and drawn once into an RGBA32F target. Tests write the values they want to check
// into fragColor and compare them with values computed from the formulas.
#include <optional>
#include <string>
#include <vector>

#include "fxbase/shader_assembly.h"
#include "host/host_gl.h"

namespace probe {

struct Uniform {
  std::string name;
  std::vector<float> values;  // 1 to 4 components: float, vec2, vec3 or vec4
  bool integer = false;       // an int uniform (one component)
};

// A texture bound to the sampler uniform of that name, stored as RGBA32F so that every value
// (NaN and tiny alphas included) arrives exactly. Filtering is linear unless `nearest`.
struct Texture {
  std::string sampler;
  host::Image image;
  bool nearest = false;
};

enum class Program { Main, Pre, State, Points };

struct Request {
  std::string effect;                  // an effect text with its own `void main()`
  Program program = Program::Main;     // which assembled text to compile
  fx::AssemblySwitches switches;       // main program only
  std::string defines;                 // main program only: ahead of its text, as a variant's
  std::vector<std::string> parameters; // the effect's own parameters, ahead of the common block
  int width = 1, height = 1;           // the target; also `resolution` unless a uniform sets it
  std::vector<Uniform> uniforms;       // `maxUV` is (1, 1) unless set here
  std::vector<Texture> textures;
};

// An effect whose main writes `probe(uv, px)`: `body` is the body of
// `vec4 probe(vec2 uv, ivec2 px)` with uv the pixel centre in 0..1 (as the effect sees it
// through fxUV) and px the pixel. `helpers` goes ahead of it (extra uniforms, functions).
std::string probeEffect(const std::string& body, const std::string& helpers = "");

// Makes the probe's own headless context current (created, with GL loaded, on first use).
bool useProbeContext(std::string* error);

// Compiles and draws the request; the image has row 0 at the bottom. On failure returns
// nothing and describes it in *error (context, compile or link log).
std::optional<host::Image> run(const Request& request, std::string* error);

// The compiled fragment text of a request, for messages and debugging.
std::string fragmentText(const Request& request);

}  // namespace probe
