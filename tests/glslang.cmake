# Offline GLSL check: every complete stage text of the system and the assembled effect
# texts must pass glslangValidator (Debian package glslang-tools).
add_executable(tarnfx_glsl_dump ${CMAKE_CURRENT_SOURCE_DIR}/tools/glsl_dump.cpp)
target_compile_options(tarnfx_glsl_dump PRIVATE ${TARNFX_WARNINGS})
target_link_libraries(tarnfx_glsl_dump PRIVATE tarnfx_core)

find_program(GLSLANG_VALIDATOR glslangValidator)
add_test(NAME glslang_all_texts
  COMMAND ${CMAKE_COMMAND} -DDUMP=$<TARGET_FILE:tarnfx_glsl_dump> "-DVALIDATOR=${GLSLANG_VALIDATOR}"
          -DDIR=${CMAKE_CURRENT_BINARY_DIR}/glslang_texts
          -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/glslang_validate.cmake)
set_tests_properties(glslang_all_texts PROPERTIES LABELS nogl)
