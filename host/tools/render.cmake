# tarnfx-render: the headless render tool. It sits beside the plug-in in the build folder,
# which is where it looks for the plug-in by default.
set(TARNFX_RENDER_SOURCES tarnfx_render.cpp render_options.cpp render_jobs.cpp)
list(TRANSFORM TARNFX_RENDER_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_executable(tarnfx-render ${TARNFX_RENDER_SOURCES})
set_target_properties(tarnfx-render PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_compile_options(tarnfx-render PRIVATE ${TARNFX_WARNINGS})
target_link_libraries(tarnfx-render PRIVATE tarnfx_tools)
add_dependencies(tarnfx-render TarnNodeweave)
