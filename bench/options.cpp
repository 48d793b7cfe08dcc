#include "bench/options.h"

#include <algorithm>
#include <cstdlib>

namespace bench {

const char* const kUsage =
    "usage: tarnfx_bench [--sizes WxH,...] [--frames N] [--warm N] [--budget SECONDS] [--scenarios a,b,...]\n"
    "                    [--plugin PATH]   (another build of TarnNodeweave.so)\n"
    "       tarnfx_bench --compare-plugin OLD.so [--plugin NEW.so] [--compare-frames N] [--compare-dump DIR]\n"
    "                    [--sizes WxH,...] [--scenarios a,b,...]   (A/B: pictures of two builds; default 640x360,1280x720)\n"
    "       tarnfx_bench --compare-driver zink [--plugin PATH] [--compare-frames N] [--compare-dump DIR]\n"
    "                    [--sizes WxH,...] [--scenarios a,b,...]   (A/B: one build on llvmpipe and on another driver)\n"
    "       tarnfx_bench --pass-profile N [--sizes WxH,...] [--scenarios a,b,...] [--warm N] [--plugin PATH]\n"
    "                    (CPU time of every draw of N frames, each on its own)\n"
    "       tarnfx_bench --callgrind N [--sizes WxH]   (under valgrind --tool=callgrind, see README)\n"
    "       tarnfx_bench --callgrind-report FILE...\n";

namespace {

bool parseSizes(const char* text, std::vector<Size>* sizes) {
  sizes->clear();
  for (const char* p = text; *p;) {
    Size s{};
    char* end = nullptr;
    s.w = static_cast<int>(std::strtol(p, &end, 10));
    if (*end != 'x') return false;
    s.h = static_cast<int>(std::strtol(end + 1, &end, 10));
    if (s.w <= 0 || s.h <= 0) return false;
    sizes->push_back(s);
    p = *end == ',' ? end + 1 : end;
    if (*end && *end != ',') return false;
  }
  return !sizes->empty();
}

std::vector<std::string> splitCommas(const char* text) {
  std::vector<std::string> out;
  std::string cur;
  for (const char* p = text;; ++p) {
    if (*p == ',' || *p == '\0') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
      if (!*p) break;
    } else {
      cur += *p;
    }
  }
  return out;
}

}  // namespace

bool parseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--sizes" && hasValue) {
      if (!parseSizes(argv[++i], &o->sizes)) return false;
      o->sizesGiven = true;
    } else if (a == "--frames" && hasValue) {
      o->frames = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--warm" && hasValue) {
      o->warm = std::max(0, std::atoi(argv[++i]));
    } else if (a == "--plugin" && hasValue) {
      o->plugin = argv[++i];
    } else if (a == "--budget" && hasValue) {
      o->budgetSeconds = std::max(1.0, std::atof(argv[++i]));
    } else if (a == "--scenarios" && hasValue) {
      o->only = splitCommas(argv[++i]);
    } else if (a == "--compare-plugin" && hasValue) {
      o->comparePlugin = argv[++i];
    } else if (a == "--compare-frames" && hasValue) {
      o->compareFrames = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--compare-dump" && hasValue) {
      o->compareDump = argv[++i];
    } else if (a == "--compare-driver" && hasValue) {
      o->compareDriver = argv[++i];
    } else if (a == "--render-frames" && hasValue) {
      o->renderFramesDir = argv[++i];
    } else if (a == "--pass-profile" && hasValue) {
      o->passProfileFrames = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--callgrind" && hasValue) {
      o->callgrindFrames = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--callgrind-report" && hasValue) {
      while (i + 1 < argc) o->reports.push_back(argv[++i]);
    } else {
      return false;
    }
  }
  return true;
}

std::vector<Scenario> chosenScenarios(const Options& o) {
  std::vector<Scenario> out;
  for (const Scenario& s : scenarios()) {
    bool wanted = o.only.empty();
    for (const std::string& n : o.only) wanted = wanted || n == s.name;
    if (wanted) out.push_back(s);
  }
  return out;
}

}  // namespace bench
