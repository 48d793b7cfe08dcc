#pragma once
// Effects written for the tests, built into one test plug-in. The plug-in's factory makes
// the effect named by TARNFX_TEST_EFFECT (the first registered one when it is not set).
#include <string>
#include <vector>

namespace kit {
class Plugin;
}

namespace testfx {

struct Registration {
  const char* name;
  kit::Plugin* (*create)();
};

std::vector<Registration>& registry();

struct Registrar {
  Registrar(const char* name, kit::Plugin* (*create)()) { registry().push_back({name, create}); }
};

}  // namespace testfx

#define TARNFX_TEST_EFFECT(Name, Class) \
  static testfx::Registrar registrar_##Class(Name, []() -> kit::Plugin* { return new Class(); })
