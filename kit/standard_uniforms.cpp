/*
 * Writes the clock values, the output size and each parameter into the program the caller has
 * bound.
 */
#include "kit/standard_uniforms.h"

#include "kit/gl.h"

namespace kit {

void StandardUniforms::send(Program& program) const {
  program.setFloat("time", clock.time());
  program.setFloat("deltaTime", clock.deltaTime());
  program.setInt("frame", clock.frame());
  program.setVec2("resolution", width, height);
  program.setFloat("bpm", clock.bpm());
  program.setFloat("phase", clock.barPhase());
  for (const Param& p : params.all()) {
    const int loc = program.location(p.name.c_str());
    // A parameter the program does not declare has a negative location and is skipped.
    if (loc < 0) continue;
    if (p.isBool()) {
      // A bool parameter is sent as 1 only when its value is above 0.5, so 0.4 sends 0.
      glUniform1i(loc, p.value > 0.5f ? 1 : 0);
    } else {
      glUniform1f(loc, p.value);
    }
  }
}

}  // namespace kit
