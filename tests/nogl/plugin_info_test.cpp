// The plug-in's name as the kit reads it from an identity record.
#include <gtest/gtest.h>

#include <cstring>

#include "kit/plugin_info.h"

namespace {

TEST(PluginInfo, NameFieldNeedNotBeTerminated) {
  ffgl::PluginInfoStruct info{};
  std::memcpy(info.PluginName, "ABCDEFGHIJKLMNOP", 16);
  info.PluginType = 0x41414141;  // the bytes after the field must not leak into the name
  EXPECT_EQ(kit::pluginNameField(&info), "ABCDEFGHIJKLMNOP");
  ffgl::PluginInfoStruct nodeweave{};
  std::memcpy(nodeweave.PluginName, "Tarn Nodeweave", 14);
  EXPECT_EQ(kit::pluginNameField(&nodeweave), "Tarn Nodeweave");
  EXPECT_EQ(kit::pluginNameField(nullptr), "");
}

}  // namespace
