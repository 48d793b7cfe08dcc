# Unit tests of the host tools' logic without GL or a window: presets, labels, the live host's
# scripts, parameter values and beat clock, and the OBS filter's parts without OBS.
file(GLOB HOST_TOOL_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/host/*.cpp)
add_executable(tarnfx_host_tool_tests ${HOST_TOOL_TESTS})
target_compile_options(tarnfx_host_tool_tests PRIVATE ${TARNFX_WARNINGS})
target_link_libraries(tarnfx_host_tool_tests PRIVATE tarnfx_live_core tarnfx_obs_logic ${CMAKE_DL_LIBS}
  GTest::gtest GTest::gtest_main)
target_compile_definitions(tarnfx_host_tool_tests PRIVATE TARNFX_PLUGIN_PATH="$<TARGET_FILE:TarnNodeweave>")
add_dependencies(tarnfx_host_tool_tests TarnNodeweave)
gtest_discover_tests(tarnfx_host_tool_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS host_tools)
