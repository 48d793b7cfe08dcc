# The plug-in names no GL entry point or enum beyond OpenGL 4.1 core, by Khronos' registry
# (gl.xml from Debian's khronos-api).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_file(TARNFX_GL_XML gl.xml PATHS /usr/share/khronos-api NO_DEFAULT_PATH REQUIRED)
add_test(NAME gl_41_core_only
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/tools/gl_core_check.py ${TARNFX_GL_XML}
          ${CMAKE_SOURCE_DIR} ${TARNFX_PLUGIN_FOLDERS})
set_tests_properties(gl_41_core_only PROPERTIES LABELS nogl)
