# tarnfx-obs: an OBS Studio filter module that runs FFGL 2.x effects, Tarn Nodeweave first,
# inside OBS's own OpenGL context. Built when libobs is installed (Debian's libobs-dev); it
# goes beside the plug-in in the build folder, where it finds Tarn Nodeweave as it does when
# installed. The parts without OBS (clock, parameter mailbox, effect folders) form a library
# of their own, tested without OBS.
set(TARNFX_OBS_LOGIC_SOURCES effect_folders.cpp elf_exports.cpp filter_clock.cpp param_mailbox.cpp)
list(TRANSFORM TARNFX_OBS_LOGIC_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_library(tarnfx_obs_logic STATIC ${TARNFX_OBS_LOGIC_SOURCES} ${CMAKE_SOURCE_DIR}/host/live/beat_clock.cpp)
target_include_directories(tarnfx_obs_logic PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(tarnfx_obs_logic PRIVATE ${TARNFX_WARNINGS})

find_package(libobs CONFIG QUIET)
if(libobs_FOUND)
  set(TARNFX_OBS_SOURCES
    effect_choice.cpp effect_libraries.cpp effect_properties.cpp ffgl_filter.cpp filter_info.cpp filter_targets.cpp
    hosted_effect.cpp module.cpp obs_gl.cpp obs_gl_state.cpp)
  list(TRANSFORM TARNFX_OBS_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
  add_library(tarnfx-obs MODULE ${TARNFX_OBS_SOURCES})
  set_target_properties(tarnfx-obs PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_compile_options(tarnfx-obs PRIVATE ${TARNFX_WARNINGS})
  target_link_libraries(tarnfx-obs PRIVATE tarnfx_obs_logic tarnfx_host OBS::libobs)
  # Only OBS's entry points are exported; GLEW and the host library stay private.
  target_link_options(tarnfx-obs PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined -Wl,--as-needed
    -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/exports.map)
  add_dependencies(tarnfx-obs TarnNodeweave)
else()
  message(STATUS "libobs not found (Debian: libobs-dev): the OBS filter module tarnfx-obs is not built")
endif()
