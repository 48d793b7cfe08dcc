#pragma once
// Heap allocations made on this thread while counting is on, each put down to whoever asked
// for it: the plug-in, or the GL driver it called. The program replaces malloc and its
// siblings, so allocations made inside dynamically loaded plug-ins and drivers are seen too.
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct AllocCounts {
  std::uint64_t plugin = 0;       // asked for by plug-in code (directly or through the C++ runtime)
  std::uint64_t pluginBytes = 0;
  std::uint64_t driver = 0;       // asked for by the GL driver or its loader
  std::uint64_t unattributed = 0; // no known object on the stack
};

// Loaded objects whose file name contains one of these words count as plug-in code.
void setPluginObjectWords(std::vector<std::string> words);
// Primes the stack walker (its first use loads the unwinder, which allocates).
void primeAllocCounter();
void beginAllocCounting();
AllocCounts endAllocCounting();

}  // namespace bench
