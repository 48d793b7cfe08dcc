#pragma once
// Whole files read into memory.
#include <string>

namespace tool {

// The bytes of a file; false when it cannot be opened or read.
bool readFile(const std::string& path, std::string& out);

}  // namespace tool
