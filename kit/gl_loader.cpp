#include "kit/gl_loader.h"

#include "kit/gl.h"

namespace kit {

namespace {

enum class LoadState { NotTried, Loaded, Failed };

// Only the EGL case below needs it; Windows builds have no use for it.
[[maybe_unused]] bool coreEntryPointsPresent() {
  return glCreateProgram && glCreateShader && glShaderSource && glLinkProgram && glUseProgram &&
         glGetUniformLocation && glUniform1f && glUniform2f && glUniform1i && glGenVertexArrays &&
         glBindVertexArray && glGenBuffers && glBufferData && glVertexAttribPointer &&
         glEnableVertexAttribArray && glGenFramebuffers && glBindFramebuffer &&
         glFramebufferTexture2D && glCheckFramebufferStatus && glActiveTexture && glGenQueries &&
         glQueryCounter && glGetQueryObjectui64v && glBeginQuery && glDrawBuffers && glIsProgram &&
         glBindSampler && glIsEnabledi && glEnablei && glDisablei && glColorMaski && glGetBooleani_v;
}

LoadState load() {
  glewExperimental = GL_TRUE;
  const GLenum err = glewInit();
  if (err == GLEW_OK) return LoadState::Loaded;
#if !defined(_WIN32) && defined(GLEW_ERROR_NO_GLX_DISPLAY)
  // On an EGL context GLEW loads every core entry point, then fails to find a GLX display.
  if (err == GLEW_ERROR_NO_GLX_DISPLAY && coreEntryPointsPresent()) return LoadState::Loaded;
#endif
  return LoadState::Failed;
}

}  // namespace

bool ensureGlLoaded() {
  static LoadState state = LoadState::NotTried;
  if (state == LoadState::NotTried) state = load();
  return state == LoadState::Loaded;
}

}  // namespace kit
