#pragma once
// Every GL context of the tests is a debug context. The driver reports through KHR_debug
// what it refused or found undefined or unportable, and each such message fails the test
// during which it arrived, on every driver: a call one implementation forgives may be a
// refused draw on another.
//
// TARNFX_GL_DEBUG=sync asks the driver to report each message inside the call that caused
// it, which also names the call; Mesa then runs the context without its worker thread
// (glthread). TARNFX_GL_DEBUG=async leaves the driver's threads as they are and collects
// the messages when the test ends.
#include <memory>
#include <string>
#include <vector>

#include "host/gl_context.h"

namespace testenv {

// A 4.1 core debug context, made current, whose messages are watched.
std::unique_ptr<host::GlContext> createContext(std::string* error = nullptr);

// For a test that provokes GL errors on purpose: while it lives, messages are kept here
// instead of failing the test.
class ExpectedGlMessages {
 public:
  ExpectedGlMessages();
  ~ExpectedGlMessages();
  ExpectedGlMessages(const ExpectedGlMessages&) = delete;
  ExpectedGlMessages& operator=(const ExpectedGlMessages&) = delete;
  // Every message so far (after the driver has finished the calls made before).
  std::vector<std::string> messages();

 private:
  std::vector<std::string> kept_;
};

}  // namespace testenv
