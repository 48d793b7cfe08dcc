#pragma once
// The GL state around a host call that draws, allocates or releases. Hosts should call us
// with their context in its default state, but not all do: a scissor box, culling or a
// colour mask left behind would change or blank our picture. On entry the guard sets what
// our passes rely on; on exit it puts back what the host had, so a careful host finds its
// defaults again and a careless one its own state. Every state it covers is one row of
// kHostStates below.
#include <cstddef>

#include "kit/gl.h"

namespace kit {

// How a row's state is read and written.
enum class HostStateKind {
  Capability,            // glIsEnabled / glEnable / glDisable of the row's query
  DrawBufferCapability,  // the same per draw buffer (glIsEnabledi ...)
  ColourMask,            // per draw buffer; a value holds the four channels as bits 0..3
  PolygonMode,
  BufferBinding,         // the buffer bound to the row's target
  FramebufferBinding,    // the framebuffer bound to the row's target
  SamplerBinding,        // per texture unit
  TextureBinding,        // GL_TEXTURE_2D, per texture unit
  ActiveTexture,
  Program,
  VertexArray,
};

// What the guard does with a row on entry.
enum class OnEntry {
  Set,       // set `initial` when the host's value differs; our passes never change it, so
             // it is put back only when it differed
  SetFrame,  // bind the frame's host framebuffer (frames only); always put back
  Keep,      // our passes change it and leave their own values: always put back
};

struct HostState {
  HostStateKind kind;
  GLenum query;     // what reads the state: the capability itself, or the name glGet reads it by
  GLenum target;    // the buffer or framebuffer target a binding row binds; 0 for the others
  unsigned count;   // draw buffers or texture units covered; 1 for the others
  OnEntry entry;
  GLint initial;    // GL's initial value, which a careful host leaves between calls; what
                    // OnEntry::Set sets
};

// The most colour outputs one of our passes writes, and the texture units our programs use.
inline constexpr unsigned kDrawBuffersUsed = 3;
inline constexpr unsigned kTextureUnitsUsed = 16;

// Entry runs through the rows in order, exit in reverse order: the active unit is read
// before, and put back after, the rows that switch units to read or bind.
// Not covered, because nothing of ours depends on it: the depth and stencil write masks and
// functions (both tests are off), blend and logic-op functions (both off), the viewport
// (the host's by contract), pixel pack state and unpack alignment (we never read pixels or
// upload from client memory).
inline constexpr HostState kHostStates[] = {
    {HostStateKind::ActiveTexture, GL_ACTIVE_TEXTURE, 0, 1, OnEntry::Keep, GL_TEXTURE0},
    {HostStateKind::DrawBufferCapability, GL_BLEND, 0, kDrawBuffersUsed, OnEntry::Set, GL_FALSE},
    {HostStateKind::Capability, GL_COLOR_LOGIC_OP, 0, 1, OnEntry::Set, GL_FALSE},
    {HostStateKind::Capability, GL_DEPTH_TEST, 0, 1, OnEntry::Set, GL_FALSE},
    {HostStateKind::Capability, GL_STENCIL_TEST, 0, 1, OnEntry::Set, GL_FALSE},
    {HostStateKind::Capability, GL_CULL_FACE, 0, 1, OnEntry::Set, GL_FALSE},
    {HostStateKind::Capability, GL_SCISSOR_TEST, 0, 1, OnEntry::Set, GL_FALSE},
    {HostStateKind::Capability, GL_RASTERIZER_DISCARD, 0, 1, OnEntry::Set, GL_FALSE},
    {HostStateKind::ColourMask, GL_COLOR_WRITEMASK, 0, kDrawBuffersUsed, OnEntry::Set, 0xF},
    {HostStateKind::PolygonMode, GL_POLYGON_MODE, 0, 1, OnEntry::Set, GL_FILL},
    {HostStateKind::SamplerBinding, GL_SAMPLER_BINDING, 0, kTextureUnitsUsed, OnEntry::Set, 0},
    {HostStateKind::BufferBinding, GL_PIXEL_UNPACK_BUFFER_BINDING, GL_PIXEL_UNPACK_BUFFER, 1, OnEntry::Set, 0},
    {HostStateKind::FramebufferBinding, GL_DRAW_FRAMEBUFFER_BINDING, GL_DRAW_FRAMEBUFFER, 1, OnEntry::SetFrame, 0},
    {HostStateKind::FramebufferBinding, GL_READ_FRAMEBUFFER_BINDING, GL_READ_FRAMEBUFFER, 1, OnEntry::SetFrame, 0},
    {HostStateKind::TextureBinding, GL_TEXTURE_BINDING_2D, 0, kTextureUnitsUsed, OnEntry::Keep, 0},
    {HostStateKind::Program, GL_CURRENT_PROGRAM, 0, 1, OnEntry::Keep, 0},
    {HostStateKind::VertexArray, GL_VERTEX_ARRAY_BINDING, 0, 1, OnEntry::Keep, 0},
    {HostStateKind::BufferBinding, GL_ARRAY_BUFFER_BINDING, GL_ARRAY_BUFFER, 1, OnEntry::Keep, 0},
};

// Element `index` (draw buffer or texture unit) of the state of `row`, as GL holds it now.
// Reading a per-unit state leaves that unit active.
GLint readHostState(const HostState& row, GLuint index);

constexpr std::size_t hostStateValueCount() {
  std::size_t n = 0;
  for (const HostState& s : kHostStates) n += s.count;
  return n;
}

class HostStateGuard {
 public:
  // Instantiation and deinstantiation: the framebuffer bindings are only put back.
  HostStateGuard() : HostStateGuard(false, 0) {}
  // A frame: our passes also draw and read through the host's framebuffer `hostFbo`.
  explicit HostStateGuard(GLuint hostFbo) : HostStateGuard(true, hostFbo) {}
  ~HostStateGuard();
  HostStateGuard(const HostStateGuard&) = delete;
  HostStateGuard& operator=(const HostStateGuard&) = delete;

 private:
  HostStateGuard(bool frame, GLuint hostFbo);

  GLint saved_[hostStateValueCount()];
};

}  // namespace kit
