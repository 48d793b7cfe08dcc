#include "host/live/gpu_timer.h"

#include <GL/glew.h>

namespace live {

void GpuTimer::create() { glGenQueries(static_cast<GLsizei>(queries_.size()), queries_.data()); }

void GpuTimer::release() {
  if (queries_[0]) glDeleteQueries(static_cast<GLsizei>(queries_.size()), queries_.data());
  queries_.fill(0);
  pending_.fill(false);
}

void GpuTimer::begin() {
  // A frame whose slot is still pending is not timed: its older result is read first.
  if (!queries_[0] || pending_[next_]) return;
  glQueryCounter(queries_[next_ * 2], GL_TIMESTAMP);
}

void GpuTimer::end() {
  if (!queries_[0] || pending_[next_]) return;
  glQueryCounter(queries_[next_ * 2 + 1], GL_TIMESTAMP);
  pending_[next_] = true;
  next_ = (next_ + 1) % kSlots;
}

std::optional<double> GpuTimer::collect() {
  if (!pending_[oldest_]) return std::nullopt;
  GLint available = 0;
  glGetQueryObjectiv(queries_[oldest_ * 2 + 1], GL_QUERY_RESULT_AVAILABLE, &available);
  if (!available) return std::nullopt;
  GLuint64 start = 0, stop = 0;
  glGetQueryObjectui64v(queries_[oldest_ * 2], GL_QUERY_RESULT, &start);
  glGetQueryObjectui64v(queries_[oldest_ * 2 + 1], GL_QUERY_RESULT, &stop);
  pending_[oldest_] = false;
  oldest_ = (oldest_ + 1) % kSlots;
  return static_cast<double>(stop - start) / 1.0e6;
}

}  // namespace live
