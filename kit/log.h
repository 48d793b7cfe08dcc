#pragma once
namespace kit {
// Writes one line to the debugger output and to standard output.
void logLine(const char* prefix, const char* message);
}  // namespace kit
