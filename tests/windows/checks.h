#pragma once
// A small check runner for the Windows host program: named checks register themselves,
// each check's failed expectations are collected, and the run ends with "N passed, M failed".
#include <cmath>
#include <sstream>
#include <string>

namespace host {
class GlContext;
}

namespace wincheck {

struct Environment {
  std::string pluginPath;       // the DLL under test, as a Windows path
  std::string scratchDir;       // a fresh folder for files the checks write, UTF-8, no trailing separator
  host::GlContext* gl = nullptr;  // current on this thread, entry points loaded; null when unavailable
};

using CheckFn = void (*)(const Environment&);

struct Registrar {
  Registrar(const char* name, CheckFn fn);
};

// Records a failed expectation of the running check; the check goes on.
void fail(const std::string& message, const char* file, int line);
// Runs every registered check in registration order, prints one line per check and the
// totals; returns the number of failed checks.
int runAll(const Environment& env);

template <typename A, typename B>
std::string describe(const A& a, const B& b) {
  std::ostringstream s;
  s << "'" << a << "' vs '" << b << "'";
  return s.str();
}

}  // namespace wincheck

#define WINCHECK_CAT2(a, b) a##b
#define WINCHECK_CAT(a, b) WINCHECK_CAT2(a, b)
// Defines a check; the body sees `env`.
#define WIN_CHECK(name)                                                          \
  static void name(const wincheck::Environment& env);                            \
  static const wincheck::Registrar WINCHECK_CAT(name, _registrar)(#name, &name); \
  static void name([[maybe_unused]] const wincheck::Environment& env)

#define EXPECT_TRUE(cond) \
  ((cond) ? (void)0 : wincheck::fail("expected " #cond, __FILE__, __LINE__))
#define EXPECT_EQ(a, b)                                                                              \
  (((a) == (b)) ? (void)0                                                                            \
                : wincheck::fail(std::string(#a " == " #b ": ") + wincheck::describe((a), (b)), __FILE__, \
                                 __LINE__))
#define EXPECT_NEAR(a, b, tol)                                                            \
  ((std::abs(static_cast<double>(a) - static_cast<double>(b)) <= (tol))                    \
       ? (void)0                                                                          \
       : wincheck::fail(std::string(#a " ~ " #b ": ") + wincheck::describe((a), (b)), __FILE__, \
                        __LINE__))
// Ends the running check when a precondition for the rest of it does not hold.
#define REQUIRE_TRUE(cond)                                            \
  do {                                                                \
    if (!(cond)) {                                                    \
      wincheck::fail("required " #cond, __FILE__, __LINE__);          \
      return;                                                         \
    }                                                                 \
  } while (0)
