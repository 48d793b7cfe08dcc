/*
 * Implements the process-wide pass timer. It keeps one set of GPU query names per context, looked
 * up by context identifier. Marks keep a single elapsed-time query open, and flush reads each
 * issued section's result, adds milliseconds and prints averages every kReportEvery calls.
 * PassTimeUse wraps the timer for one instance and reaches it through an exit-safe holder, so its
 * calls do nothing once the timer is gone.
 */
#include "diagnostics/pass_timer.h"

#include <algorithm>
#include <cstring>

#include "kit/exit_safe.h"
#include "platform/platform.h"

namespace diagnostics {

namespace {
// Read while the library is being loaded, so the switch holds for the life of the process.
const bool passTimesAtLoad = platform::getEnv("FX_PASS_TIMES").has_value();

// Holds the timer so the exit-safe holder can own it, built on the switch read at load, the GL
// timer queries, the standard error stream and the platform's current context.
struct ProcessTimer {
  PassTimer timer{passTimesAtLoad, glGpuQueries(), stderr, &platform::currentGlContext};
};
}  // namespace

PassTimer::PassTimer(bool enabled, GpuQueries& gpu, std::FILE* out, ContextSource contextSource)
    : enabled_(enabled), gpu_(gpu), out_(out), currentContext_(contextSource) {}

PassTimer::ContextQueries* PassTimer::find(std::uintptr_t context) {
  for (ContextQueries& q : contexts_) {
    if (q.context == context) return &q;
  }
  return nullptr;
}

PassTimer::ContextQueries& PassTimer::current() {
  const std::uintptr_t context = currentContext_();
  if (ContextQueries* q = find(context)) return *q;
  // An entry added here starts with zero instances and stays until a detach on that context
  // removes it.
  contexts_.push_back(ContextQueries{});
  contexts_.back().context = context;
  return contexts_.back();
}

void PassTimer::attach(std::uintptr_t context) {
  if (!enabled_) return;
  if (ContextQueries* q = find(context)) {
    ++q->instances;
    return;
  }
  contexts_.push_back(ContextQueries{});
  contexts_.back().context = context;
  contexts_.back().instances = 1;
}

void PassTimer::detach(std::uintptr_t context) {
  if (!enabled_) return;
  ContextQueries* q = find(context);
  // A missing entry, or one other instances still hold, is left alone; e.g. two attaches and one
  // detach leave the count at 1.
  if (!q || --q->instances > 0) return;
  // Names of another context cannot be deleted from here; they go with that context.
  if (q->made && currentContext_() == context) gpu_.remove(q->names.data(), kSections);
  // The index is the entry's offset into the vector; the entry goes even when its names could not
  // be deleted here.
  contexts_.erase(contexts_.begin() + (q - contexts_.data()));
}

void PassTimer::mark(int section) {
  if (!enabled_ || section < 0 || section >= kSections) return;
  ContextQueries& q = current();
  if (!q.made) {
    gpu_.make(q.names.data(), kSections);
    q.made = true;
  }
  // Ending the open query first keeps one elapsed-time query active at a time, which GL allows per
  // target.
  endActive();
  gpu_.beginElapsed(q.names[section]);
  // issued_ is not per context, so flush reads the issued sections through the names of whichever
  // context is current at flush.
  issued_[section] = true;
  active_ = section;
}

void PassTimer::endActive() {
  if (active_ < 0) return;
  gpu_.endElapsed();
  active_ = -1;
}

void PassTimer::flush() {
  if (!enabled_) return;
  endActive();
  const ContextQueries& q = current();
  for (int k = 0; k < kSections; ++k) {
    if (!issued_[k]) continue;
    // result() waits for the GPU; nanoseconds become milliseconds. A section marked twice in one
    // call is read once, giving its last query's time.
    if (q.made) sums_[k] += static_cast<double>(gpu_.result(q.names[k])) / 1e6;
    issued_[k] = false;
  }
  // calls_ counts every enabled flush; on the 30th, 60th and so on the sums are divided by 30,
  // printed and cleared.
  if (++calls_ % kReportEvery != 0) return;
  const double n = static_cast<double>(kReportEvery);
  // Written with one call, so that the line reaches the stream whole.
  char line[256] = "passes ms:";
  std::size_t used = std::strlen(line);
  for (int k = 0; k < kSections; ++k) {
    const int written = std::snprintf(line + used, sizeof line - used, " %s %.3f", kPassGroupNames[k], sums_[k] / n);
    // snprintf returns the length it wanted, so used is clamped to the buffer's last byte and a
    // truncated line still ends in its terminator.
    if (written > 0) used = std::min(sizeof line - 1, used + static_cast<std::size_t>(written));
  }
  std::fprintf(out_, "%s\n", line);
  sums_.fill(0.0);
}

PassTimer* processPassTimer() {
  // get() gives null once the holder has been destroyed during process exit.
  ProcessTimer* p = kit::ExitSafe<ProcessTimer>::get();
  return p ? &p->timer : nullptr;
}

void PassTimeUse::attach() {
  PassTimer* timer = processPassTimer();
  // A second attach, or one with no timer, does nothing; the context is kept so detach releases
  // that one even if another is current then.
  if (attached_ || !timer) return;
  context_ = timer->currentContext();
  timer->attach(context_);
  attached_ = true;
}

void PassTimeUse::detach() {
  if (!attached_) return;
  // Cleared before the call, so a detach after the timer is gone still counts as done.
  attached_ = false;
  if (PassTimer* timer = processPassTimer()) timer->detach(context_);
}

void PassTimeUse::mark(int section) {
  if (PassTimer* timer = processPassTimer()) timer->mark(section);
}

void PassTimeUse::flush() {
  if (PassTimer* timer = processPassTimer()) timer->flush();
}

}  // namespace diagnostics
