#pragma once
// The few services of the operating system the plug-in needs, behind one small interface.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace platform {

// Identifies the GL context current on this thread (0 when none). Programs and shared
// targets are keyed by it, so instances on different contexts never share GL objects.
std::uintptr_t currentGlContext();

// Environment lookup: nullopt when the variable is not set; an empty value is a value.
std::optional<std::string> getEnv(const char* name);

// Monotonic clock in seconds, for intervals.
double monotonicSeconds();
// System wall clock in nanoseconds since the epoch.
std::int64_t wallClockNanoseconds();
// Local wall-clock time formatted with strftime's format.
std::string localTimeText(const char* format);

// The user's documents folder as UTF-8, or empty when the system cannot say.
std::string documentsFolder();
// The separator the system puts between folders in a path.
char pathSeparator();

// File access by UTF-8 path (wide-character calls on Windows).
std::FILE* openFile(const std::string& utf8Path, const char* mode);
bool pathExists(const std::string& utf8Path);

// One line on the debugger output (Windows) or nowhere (elsewhere).
void debuggerOutput(const char* line);

}  // namespace platform
