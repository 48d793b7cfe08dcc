#include "checks.h"

#include <cstdio>
#include <chrono>
#include <exception>
#include <vector>

namespace wincheck {

namespace {

struct Entry {
  const char* name;
  CheckFn fn;
};

std::vector<Entry>& registry() {
  static std::vector<Entry> entries;
  return entries;
}

std::vector<std::string>* currentFailures = nullptr;

}  // namespace

Registrar::Registrar(const char* name, CheckFn fn) { registry().push_back({name, fn}); }

void fail(const std::string& message, const char* file, int line) {
  std::string where = file;
  const auto slash = where.find_last_of("/\\");
  if (slash != std::string::npos) where = where.substr(slash + 1);
  const std::string text = where + ":" + std::to_string(line) + ": " + message;
  if (currentFailures) currentFailures->push_back(text);
}

int runAll(const Environment& env) {
  int passed = 0, failed = 0;
  for (const Entry& e : registry()) {
    std::vector<std::string> failures;
    currentFailures = &failures;
    const auto start = std::chrono::steady_clock::now();
    try {
      e.fn(env);
    } catch (const std::exception& ex) {
      failures.push_back(std::string("exception: ") + ex.what());
    } catch (...) {
      failures.push_back("unknown exception");
    }
    currentFailures = nullptr;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (failures.empty()) {
      ++passed;
      std::printf("PASS %s (%.2f s)\n", e.name, seconds);
    } else {
      ++failed;
      std::printf("FAIL %s (%.2f s)\n", e.name, seconds);
      // Long loops can repeat one failure many times; the first few tell the story.
      for (std::size_t i = 0; i < failures.size() && i < 10; ++i) std::printf("     %s\n", failures[i].c_str());
      if (failures.size() > 10) std::printf("     ... %zu more\n", failures.size() - 10);
    }
    std::fflush(stdout);
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  std::fflush(stdout);
  return failed;
}

}  // namespace wincheck
