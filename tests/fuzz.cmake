# The dispatcher fuzzer (libFuzzer). Only in a clang build made by scripts/fuzz, which
# instruments everything for coverage and AddressSanitizer; the plug-in is loaded at run
# time through the headless host, like in the GL tests.
option(TARNFX_FUZZ "Build the libFuzzer target of the dispatcher (clang only)" OFF)
if(TARNFX_FUZZ)
  add_executable(tarnfx_dispatcher_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/dispatcher_fuzz.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/gl/host_script.cpp ${CMAKE_CURRENT_SOURCE_DIR}/gl/script_session.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/gl/gl_census.cpp)
  target_include_directories(tarnfx_dispatcher_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(tarnfx_dispatcher_fuzz PRIVATE ${TARNFX_WARNINGS})
  target_link_libraries(tarnfx_dispatcher_fuzz PRIVATE tarnfx_host)
  target_link_options(tarnfx_dispatcher_fuzz PRIVATE -fsanitize=fuzzer)
  target_compile_definitions(tarnfx_dispatcher_fuzz PRIVATE TARNFX_PLUGIN_PATH="$<TARGET_FILE:TarnNodeweave>")
  add_dependencies(tarnfx_dispatcher_fuzz TarnNodeweave)
endif()
