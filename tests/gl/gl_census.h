#pragma once
// Counts the live GL objects of the current context, for leak checks around instance churn.
// Works on any 4.1 core context; names are probed with glIs* because GL offers no listing.
#include <ostream>
#include <string>

namespace testenv {

struct GlCensus {
  int programs = 0, shaders = 0, textures = 0, framebuffers = 0, vertexArrays = 0, buffers = 0, queries = 0;

  bool operator==(const GlCensus& o) const;
  bool operator!=(const GlCensus& o) const { return !(*this == o); }
  std::string describe() const;
};
// How test frameworks print it.
inline void PrintTo(const GlCensus& c, std::ostream* os) { *os << c.describe(); }

// Per kind of object, the first name of a range. Programs and shaders share one name space.
struct GlNameMarks {
  unsigned programs = 1, textures = 1, framebuffers = 1, vertexArrays = 1, buffers = 1, queries = 1;
};

// The next name GL would hand out for each kind. Mesa counts names up and does not reuse
// them, so every object made after this call has a name at or above the mark.
GlNameMarks nextGlNames();

// The objects alive on the current context: every name handed out so far, plus a margin
// for drivers that reuse names. Framebuffers, vertex arrays and queries count once they
// have been bound (that is when GL says they exist).
GlCensus takeGlCensus();
// Only names in [from, to) of each kind.
GlCensus takeGlCensus(const GlNameMarks& from, const GlNameMarks& to);

}  // namespace testenv
