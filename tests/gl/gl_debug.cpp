#include "gl_debug.h"

#include <EGL/egl.h>
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

namespace testenv {

namespace {

// Messages arrive on whichever thread runs the driver's work.
struct Inbox {
  std::mutex mutex;
  std::vector<std::string> failing;
  std::vector<std::string>* expected = nullptr;  // set while a test expects messages
};

Inbox& inbox() {
  static Inbox box;
  return box;
}

bool fails(GLenum type) {
  return type == GL_DEBUG_TYPE_ERROR || type == GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR ||
         type == GL_DEBUG_TYPE_PORTABILITY;
}

const char* typeName(GLenum type) {
  switch (type) {
    case GL_DEBUG_TYPE_ERROR: return "error";
    case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR: return "undefined behaviour";
    case GL_DEBUG_TYPE_PORTABILITY: return "portability";
    default: return "other";
  }
}

void GLAPIENTRY receive(GLenum source, GLenum type, GLuint id, GLenum, GLsizei, const GLchar* message,
                        const void*) {
  // A shader that does not compile is reported by its compile status, which the code checks.
  if (!fails(type) || source == GL_DEBUG_SOURCE_SHADER_COMPILER) return;
  std::ostringstream text;
  text << "GL " << typeName(type) << " (id " << id << "): " << message;
  Inbox& box = inbox();
  const std::lock_guard<std::mutex> lock(box.mutex);
  (box.expected ? *box.expected : box.failing).push_back(text.str());
}

bool synchronous() {
  const char* mode = std::getenv("TARNFX_GL_DEBUG");
  return !mode || std::strcmp(mode, "async") != 0;
}

// Lets the driver deliver what the calls made so far will report.
void finishCurrentContext() {
  if (eglGetCurrentContext() != EGL_NO_CONTEXT) glFinish();
}

std::vector<std::string> take(std::vector<std::string>& from) {
  const std::lock_guard<std::mutex> lock(inbox().mutex);
  std::vector<std::string> out;
  out.swap(from);
  return out;
}

// Fails the test that just ended with every message that arrived during it.
class MessageCheck : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    finishCurrentContext();
    for (const std::string& m : take(inbox().failing)) ADD_FAILURE() << m;
  }
};

const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new MessageCheck);
  return true;
}();

// Sends the messages of the current debug context to the inbox.
bool watchCurrentContext(std::string* error) {
  if (!host::loadHostGl(error)) return false;
  GLint flags = 0;
  glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
  if (!(flags & GL_CONTEXT_FLAG_DEBUG_BIT) || !glDebugMessageCallback) {
    if (error) *error = "the driver gave no debug context";
    return false;
  }
  glEnable(GL_DEBUG_OUTPUT);
  if (synchronous()) glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  glDebugMessageCallback(receive, nullptr);
  return true;
}

}  // namespace

std::unique_ptr<host::GlContext> createContext(std::string* error) {
  // Like host::GlContext::create, this leaves the caller's current context current.
  const EGLDisplay display = eglGetCurrentDisplay();
  const EGLSurface draw = eglGetCurrentSurface(EGL_DRAW), read = eglGetCurrentSurface(EGL_READ);
  const EGLContext previous = eglGetCurrentContext();
  auto context = host::GlContext::create(error, true);
  const bool watched = context && context->makeCurrent() && watchCurrentContext(error);
  if (previous != EGL_NO_CONTEXT) {
    eglMakeCurrent(display, draw, read, previous);
  } else {
    host::GlContext::releaseCurrent();
  }
  return watched ? std::move(context) : nullptr;
}

ExpectedGlMessages::ExpectedGlMessages() {
  finishCurrentContext();
  const std::lock_guard<std::mutex> lock(inbox().mutex);
  inbox().expected = &kept_;
}

ExpectedGlMessages::~ExpectedGlMessages() {
  finishCurrentContext();
  const std::lock_guard<std::mutex> lock(inbox().mutex);
  inbox().expected = nullptr;
}

std::vector<std::string> ExpectedGlMessages::messages() {
  finishCurrentContext();
  return take(kept_);
}

}  // namespace testenv
