# GLEW for the Windows build: upstream glew.c compiled into the binary (GLEW_STATIC), so the
# DLL ships alone. The source comes from scripts/fetch-glew-source (into .cache/, not in git),
# which the scripts that build the DLL run first; configuring downloads nothing.
set(TARNFX_GLEW_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/../.cache/glew-src" CACHE PATH
  "Folder holding GLEW's src/glew.c and include/GL/")
get_filename_component(TARNFX_GLEW_SOURCE_DIR "${TARNFX_GLEW_SOURCE_DIR}" ABSOLUTE)

if(NOT EXISTS "${TARNFX_GLEW_SOURCE_DIR}/src/glew.c" OR NOT EXISTS "${TARNFX_GLEW_SOURCE_DIR}/include/GL/glew.h")
  message(FATAL_ERROR "GLEW's source is missing in ${TARNFX_GLEW_SOURCE_DIR}: run scripts/fetch-glew-source "
    "(scripts/test-windows and scripts/package do), or point TARNFX_GLEW_SOURCE_DIR at a folder "
    "holding GLEW's src/glew.c and include/GL/.")
endif()

if(NOT TARGET tarnfx_glew)
  add_library(tarnfx_glew STATIC "${TARNFX_GLEW_SOURCE_DIR}/src/glew.c")
  target_include_directories(tarnfx_glew SYSTEM PUBLIC "${TARNFX_GLEW_SOURCE_DIR}/include")
  target_compile_definitions(tarnfx_glew PUBLIC GLEW_STATIC)
  # Third-party code: built as published, its warnings are not ours to fix.
  target_compile_options(tarnfx_glew PRIVATE -w)
  target_link_libraries(tarnfx_glew PUBLIC opengl32)
endif()
