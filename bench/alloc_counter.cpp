#include "bench/alloc_counter.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// glibc's own entry points, which the replacements below forward to.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace bench {
namespace {

std::vector<std::string>& pluginWords() {
  static std::vector<std::string> words;
  return words;
}

thread_local bool counting = false;
thread_local bool inHook = false;
thread_local AllocCounts counts;

// Frames in these objects belong to whoever called them: the C and C++ runtimes, the
// unwinder, the loader and this program (the replacements themselves).
bool isPassThroughObject(const char* path, const char* self) {
  if (!path) return true;
  if (self && std::strcmp(path, self) == 0) return true;
  const char* base = std::strrchr(path, '/');
  base = base ? base + 1 : path;
  static const char* const kRuntime[] = {"libc.so", "libstdc++.so", "libm.so", "libgcc_s.so", "ld-linux", "libpthread"};
  for (const char* r : kRuntime) {
    if (std::strncmp(base, r, std::strlen(r)) == 0) return true;
  }
  return false;
}

bool isPluginObject(const char* path) {
  for (const std::string& w : pluginWords()) {
    if (std::strstr(path, w.c_str())) return true;
  }
  return false;
}

const char* selfPath() {
  static const char* path = [] {
    Dl_info info{};
    static int anchor;
    return dladdr(&anchor, &info) ? info.dli_fname : nullptr;
  }();
  return path;
}

// With TARNFX_BENCH_ALLOC_TRACE set, each plug-in allocation prints its stack as object
// offsets, for addr2line or nm. Written with write(2): printing must not allocate.
bool traceOn() {
  static const bool on = std::getenv("TARNFX_BENCH_ALLOC_TRACE") != nullptr;
  return on;
}

void traceAllocation(std::size_t size, void* const* frames, int n, int first) {
  char line[256];
  int len = std::snprintf(line, sizeof line, "allocation of %zu bytes:", size);
  for (int i = first; i < n && i < first + 6 && len < 200; ++i) {
    Dl_info info{};
    if (!dladdr(frames[i], &info)) continue;
    const char* base = std::strrchr(info.dli_fname, '/');
    len += std::snprintf(line + len, sizeof line - static_cast<std::size_t>(len), " %s+0x%lx", base ? base + 1 : info.dli_fname,
                         static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(frames[i]) -
                                                    reinterpret_cast<std::uintptr_t>(info.dli_fbase)));
  }
  line[len++] = '\n';
  if (write(2, line, static_cast<std::size_t>(len)) < 0) return;
}

void record(std::size_t size) {
  if (!counting || inHook) return;
  inHook = true;
  void* frames[48];
  const int n = backtrace(frames, 48);
  const char* self = selfPath();
  bool attributed = false;
  for (int i = 1; i < n && !attributed; ++i) {
    Dl_info info{};
    if (!dladdr(frames[i], &info)) continue;
    if (isPassThroughObject(info.dli_fname, self)) continue;
    if (isPluginObject(info.dli_fname)) {
      ++counts.plugin;
      counts.pluginBytes += size;
      if (traceOn()) traceAllocation(size, frames, n, i);
    } else {
      ++counts.driver;
    }
    attributed = true;
  }
  if (!attributed) ++counts.unattributed;
  inHook = false;
}

}  // namespace

void setPluginObjectWords(std::vector<std::string> words) { pluginWords() = std::move(words); }

void primeAllocCounter() {
  void* frames[4];
  backtrace(frames, 4);
  selfPath();
}

void beginAllocCounting() {
  counts = AllocCounts{};
  counting = true;
}

AllocCounts endAllocCounting() {
  counting = false;
  return counts;
}

}  // namespace bench

extern "C" {

void* malloc(std::size_t size) noexcept {
  bench::record(size);
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  bench::record(count * size);
  return __libc_calloc(count, size);
}

void* realloc(void* p, std::size_t size) noexcept {
  bench::record(size);
  return __libc_realloc(p, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  bench::record(size);
  void* p = __libc_memalign(alignment, size);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  bench::record(size);
  return __libc_memalign(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
  bench::record(size);
  return __libc_memalign(alignment, size);
}

}  // extern "C"
