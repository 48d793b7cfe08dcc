#ifndef _WIN32
#include "platform/platform.h"

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace platform {

namespace {
// EGL and GLX are looked up at run time so the plug-in loads in hosts that use either.
template <typename Fn>
Fn lookup(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
}
}  // namespace

std::uintptr_t currentGlContext() {
  // Both return an opaque pointer, null (EGL_NO_CONTEXT) when nothing is current.
  using CurrentContextFn = void* (*)();
  static const auto eglCurrent = lookup<CurrentContextFn>("eglGetCurrentContext");
  static const auto glxCurrent = lookup<CurrentContextFn>("glXGetCurrentContext");
  if (eglCurrent) {
    if (void* ctx = eglCurrent()) return reinterpret_cast<std::uintptr_t>(ctx);
  }
  if (glxCurrent) {
    if (void* ctx = glxCurrent()) return reinterpret_cast<std::uintptr_t>(ctx);
  }
  return 0;
}

std::optional<std::string> getEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

double monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t wallClockNanoseconds() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

std::string localTimeText(const char* format) {
  std::time_t t = std::time(nullptr);
  std::tm tmv{};
  localtime_r(&t, &tmv);
  char buf[32];
  std::size_t n = std::strftime(buf, sizeof buf, format, &tmv);
  return std::string(buf, n);
}

std::string documentsFolder() {
  // XDG's documents folder when configured through the environment, else ~/Documents.
  if (auto xdg = getEnv("XDG_DOCUMENTS_DIR"); xdg && !xdg->empty()) return *xdg;
  std::string home;
  if (auto h = getEnv("HOME"); h && !h->empty()) {
    home = *h;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  }
  if (home.empty()) return {};
  return home + "/Documents";
}

char pathSeparator() { return '/'; }

std::FILE* openFile(const std::string& utf8Path, const char* mode) { return std::fopen(utf8Path.c_str(), mode); }

bool pathExists(const std::string& utf8Path) {
  struct stat st {};
  return ::stat(utf8Path.c_str(), &st) == 0;
}

void debuggerOutput(const char*) {}

}  // namespace platform
#endif
