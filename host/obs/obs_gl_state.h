#pragma once
// OBS's GL state around calls into an FFGL effect. OBS's graphics layer remembers what it bound
// last (framebuffer, program, vertex buffer, textures, samplers, cull mode) and does not bind it
// again, so anything a call leaves changed sends OBS's next draw to the wrong framebuffer or
// through the wrong program: a black frame, and GL_INVALID_FRAMEBUFFER_OPERATION in OBS's log.
//
// On entry the keeper reads every row of kKeptStates and sets the state an FFGL host promises
// an effect: the host's framebuffer bound and its viewport, no blending, and the context's
// defaults elsewhere (no program, vertex array, buffer, texture or sampler bound, texture unit 0
// active, every test off, colour mask on). On exit it puts OBS's values back, rows in reverse
// order: the active unit is read before, and put back after, the rows that switch units.
//
// Not kept, because OBS sets them before each use or never changes them from the defaults
// an effect must leave behind: depth and stencil functions and write masks, polygon mode,
// line width, front face, pixel store alignment, uniform and element buffers (the latter is
// part of the vertex array), and texture units above OBS's eight.
#include <GL/glew.h>

#include <cstddef>

namespace obsfx {

enum class KeptKind {
  Capability,     // glIsEnabled/glEnable/glDisable of `name`; off on entry
  Framebuffer,    // the framebuffer bound to target `name`; the host's on entry
  Viewport,       // the effect's (0, 0, width, height) on entry
  ColourMask,     // all channels on entry
  Program,        // none on entry
  VertexArray,    // none on entry
  Buffer,         // the buffer bound to target `name`; none on entry
  Texture,        // GL_TEXTURE_2D per texture unit; none on entry
  Sampler,        // per texture unit; none on entry
  ActiveTexture,  // unit 0 on entry
  // Kept as OBS has them: each acts only through a switch turned off above, or is set by the
  // host before its own use.
  ScissorBox,
  ClearColour,
  BlendFunction,  // the four factors of glBlendFuncSeparate
  BlendEquation,  // RGB and alpha
  CullFaceMode,
};

struct KeptState {
  KeptKind kind;
  GLenum name;     // capability, framebuffer or buffer target
  unsigned units;  // texture units covered; 1 for the others
};

// The texture units OBS binds (its GS_MAX_TEXTURES).
inline constexpr unsigned kObsTextureUnits = 8;

inline constexpr KeptState kKeptStates[] = {
    {KeptKind::ActiveTexture, 0, 1},
    {KeptKind::Capability, GL_BLEND, 1},
    {KeptKind::Capability, GL_SCISSOR_TEST, 1},
    {KeptKind::Capability, GL_FRAMEBUFFER_SRGB, 1},
    {KeptKind::Capability, GL_DEPTH_TEST, 1},
    {KeptKind::Capability, GL_STENCIL_TEST, 1},
    {KeptKind::Capability, GL_CULL_FACE, 1},
    {KeptKind::ColourMask, 0, 1},
    {KeptKind::Viewport, 0, 1},
    {KeptKind::Framebuffer, GL_DRAW_FRAMEBUFFER, 1},
    {KeptKind::Framebuffer, GL_READ_FRAMEBUFFER, 1},
    {KeptKind::Program, 0, 1},
    {KeptKind::VertexArray, 0, 1},
    {KeptKind::Buffer, GL_ARRAY_BUFFER, 1},
    {KeptKind::Buffer, GL_PIXEL_PACK_BUFFER, 1},
    {KeptKind::Buffer, GL_PIXEL_UNPACK_BUFFER, 1},
    {KeptKind::Texture, 0, kObsTextureUnits},
    {KeptKind::Sampler, 0, kObsTextureUnits},
    {KeptKind::ScissorBox, 0, 1},
    {KeptKind::ClearColour, 0, 1},
    {KeptKind::BlendFunction, 0, 1},
    {KeptKind::BlendEquation, 0, 1},
    {KeptKind::CullFaceMode, 0, 1},
};

constexpr std::size_t keptValueCount() {
  std::size_t n = 0;
  for (const KeptState& s : kKeptStates) n += s.units;
  return n;
}

// One saved value: up to four integers, or four floats for the clear colour.
struct KeptValue {
  GLint i[4] = {0, 0, 0, 0};
  GLfloat f[4] = {0, 0, 0, 0};
};

class ObsGlState {
 public:
  // Saves OBS's state, then sets the effect's: `hostFbo` bound, viewport (0, 0, width, height).
  ObsGlState(GLuint hostFbo, GLsizei width, GLsizei height);
  // Puts OBS's state back.
  ~ObsGlState();
  ObsGlState(const ObsGlState&) = delete;
  ObsGlState& operator=(const ObsGlState&) = delete;

 private:
  KeptValue saved_[keptValueCount()];
};

// Reads and clears GL's error flags: the first error found, GL_NO_ERROR when there is none.
// Errors an effect leaves behind would otherwise be reported by OBS against its own next call.
GLenum takeGlErrors();

}  // namespace obsfx
