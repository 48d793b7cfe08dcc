#pragma once
// Whether a shared object defines a symbol in its dynamic symbol table, read from the file
// without loading it: the filter lists FFGL plug-ins (they define plugMain) among the other
// libraries of a folder, such as OBS's own modules beside ours, without running any of them.
#include <string>

namespace obsfx {

// False for anything that is not a 64-bit little-endian ELF file with such a defined symbol,
// truncated and damaged files included.
bool elfDefinesSymbol(const std::string& path, const std::string& symbol);

}  // namespace obsfx
