#include "diagnostics/gpu_queries.h"

#include <type_traits>

#include "kit/gl.h"

namespace diagnostics {

static_assert(std::is_same_v<GLuint, std::uint32_t>, "query names are passed as GLuint arrays");

namespace {
class GlGpuQueries final : public GpuQueries {
 public:
  void make(std::uint32_t* names, int count) override { glGenQueries(count, names); }
  void remove(const std::uint32_t* names, int count) override { glDeleteQueries(count, names); }
  void recordTimestamp(std::uint32_t name) override { glQueryCounter(name, GL_TIMESTAMP); }
  void beginElapsed(std::uint32_t name) override { glBeginQuery(GL_TIME_ELAPSED, name); }
  // The flush closes the measured commands into their own batch: a renderer that defers
  // its work per framebuffer (tilers, llvmpipe) otherwise runs the next section's draws in
  // the same batch as this query's end, and part of them is counted here.
  void endElapsed() override {
    glEndQuery(GL_TIME_ELAPSED);
    glFlush();
  }
  bool resultAvailable(std::uint32_t name) override {
    GLint available = 0;
    glGetQueryObjectiv(name, GL_QUERY_RESULT_AVAILABLE, &available);
    return available != 0;
  }
  std::uint64_t result(std::uint32_t name) override {
    GLuint64 value = 0;
    glGetQueryObjectui64v(name, GL_QUERY_RESULT, &value);
    return value;
  }
};
}  // namespace

static_assert(std::is_trivially_destructible_v<GlGpuQueries>, "no destructor runs at process exit");

GpuQueries& glGpuQueries() {
  static GlGpuQueries queries;
  return queries;
}

}  // namespace diagnostics
