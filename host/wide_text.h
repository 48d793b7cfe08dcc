#pragma once
// UTF-8 <-> UTF-16 for the Windows host's own file names and messages.
#include <string>

namespace host {

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& wide);

}  // namespace host
