// The parameter list of tarnfx-render: one line for people (--list-params) and one
// tab-separated row for scripts (--list-params --tsv), from the same facts.
#include <gtest/gtest.h>

#include <string>

#include "host/tools/param_values.h"

namespace {

host::ParamInfo param(const char* name, const char* shown, std::uint32_t type, float def) {
  host::ParamInfo p;
  p.index = 7;
  p.name = name;
  p.displayName = shown;
  p.type = type;
  p.defaultValue = def;
  return p;
}

TEST(ParamListing, SaysWhatEachKindAcceptsAndWhereItStarts) {
  host::ParamInfo cell = param("Cell", "Cell", ffgl::FF_TYPE_STANDARD, 14.0f);
  cell.min = 6.0f, cell.max = 60.0f;
  host::ParamInfo scale = param("Render_Scale", "Render Scale", ffgl::FF_TYPE_OPTION, 0.0f);
  scale.options = {"Auto", "Full", "75%", "50%"};
  host::ParamInfo lost = scale;
  lost.defaultValue = 4.0f;  // no label has this index
  host::ParamInfo flag = param("Invert", "", ffgl::FF_TYPE_BOOLEAN, 1.0f);
  struct Case {
    host::ParamInfo p;
    const char* line;
    const char* row;
  };
  const Case cases[] = {
      {cell, "7  Cell  6 to 60  default 14", "7\tCell\tCell\t6 to 60\t14"},
      {scale, "7  Render_Scale (\"Render Scale\")  options: \"Auto\", \"Full\", \"75%\", \"50%\"  default \"Auto\"",
       "7\tRender_Scale\tRender Scale\t\"Auto\", \"Full\", \"75%\", \"50%\"\t\"Auto\""},
      {lost, "7  Render_Scale (\"Render Scale\")  options: \"Auto\", \"Full\", \"75%\", \"50%\"",
       "7\tRender_Scale\tRender Scale\t\"Auto\", \"Full\", \"75%\", \"50%\"\t"},
      {flag, "7  Invert  on/off  default on", "7\tInvert\tInvert\ton/off\ton"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tool::describe(c.p), c.line);
    EXPECT_EQ(tool::tableRow(c.p), c.row);
  }
}

}  // namespace
