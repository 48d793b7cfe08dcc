# tarnfx-live: a windowed host (GLFW, Dear ImGui) for FFGL 2.x effect plug-ins, beside the
# plug-in in the build folder like tarnfx-render. Debian's libimgui-dev ships the GLFW and
# OpenGL 3 back ends inside its library, with their headers under backends/.
find_package(glfw3 3.3 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
find_package(Threads REQUIRED)

set(TARNFX_LIVE_CORE_SOURCES beat_clock.cpp layout.cpp param_model.cpp script.cpp)
list(TRANSFORM TARNFX_LIVE_CORE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
# The parts without GL or a window, which the tool tests link directly.
add_library(tarnfx_live_core STATIC ${TARNFX_LIVE_CORE_SOURCES})
target_compile_options(tarnfx_live_core PRIVATE ${TARNFX_WARNINGS})
target_link_libraries(tarnfx_live_core PUBLIC tarnfx_tools)

set(TARNFX_LIVE_SOURCES
  camera.cpp gpu_timer.cpp gui.cpp live_input.cpp live_options.cpp live_session.cpp panel.cpp recorder.cpp
  stderr_tap.cpp tarnfx_live.cpp window.cpp)
list(TRANSFORM TARNFX_LIVE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_executable(tarnfx-live ${TARNFX_LIVE_SOURCES})
set_target_properties(tarnfx-live PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_compile_options(tarnfx-live PRIVATE ${TARNFX_WARNINGS})
target_link_libraries(tarnfx-live PRIVATE tarnfx_live_core glfw PkgConfig::IMGUI Threads::Threads)
add_dependencies(tarnfx-live TarnNodeweave)
