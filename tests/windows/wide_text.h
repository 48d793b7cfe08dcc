#pragma once
// UTF-8 <-> UTF-16 for the checks' own bookkeeping (not the code under test).
#include <string>

namespace wincheck {

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& wide);

}  // namespace wincheck
