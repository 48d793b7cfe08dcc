# GL tests of the sanitizer build (scripts/test-sanitize): a second executable with every GL
# test file except the ones that check pictures against their formulas pixel by pixel. Those
# spend their time in llvmpipe (rasterising, compiling probe programs), and the C++ they drive
# (pipeline, fields, debris stage) is driven by the hostile-value, churn and replay tests as
# well; compiling and running them under the sanitizers would double the time of CI.
if(TARNFX_SANITIZE)
  set(TARNFX_PIXEL_FORMULA_TESTS
    debris_programs_test.cpp debris_stage_test.cpp mask_field_test.cpp motion_field_test.cpp physics_field_test.cpp
    input_stabiliser_test.cpp relief_slopes_test.cpp common_library_test.cpp safe_math_test.cpp
    relief_lighting_test.cpp wrapper_stages_test.cpp glsl_probe.cpp nodeweave_against_reference_test.cpp
    nodeweave_looks_test.cpp subject_end_to_end_test.cpp effect_assembly_gl_test.cpp debris_tiles_test.cpp
    point_table_test.cpp hash_layout_test.cpp)
  file(GLOB SANITIZE_GL_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gl/*.cpp)
  foreach(skip IN LISTS TARNFX_PIXEL_FORMULA_TESTS)
    list(REMOVE_ITEM SANITIZE_GL_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/gl/${skip})
  endforeach()
  add_executable(tarnfx_gl_sanitize_tests ${SANITIZE_GL_TESTS})
  target_compile_options(tarnfx_gl_sanitize_tests PRIVATE ${TARNFX_WARNINGS})
  target_include_directories(tarnfx_gl_sanitize_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(tarnfx_gl_sanitize_tests PRIVATE tarnfx_host tarnfx_core GTest::gtest GTest::gtest_main)
  target_compile_definitions(tarnfx_gl_sanitize_tests PRIVATE
    TARNFX_PLUGIN_PATH="$<TARGET_FILE:TarnNodeweave>"
    TARNFX_TEST_PLUGIN_PATH="$<TARGET_FILE:TarnTestEffects>"
    TARNFX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(tarnfx_gl_sanitize_tests TarnNodeweave TarnTestEffects)
  gtest_discover_tests(tarnfx_gl_sanitize_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "sanitize."
    PROPERTIES LABELS gl_sanitize ENVIRONMENT "MESA_GL_VERSION_OVERRIDE=4.1;MESA_GLSL_VERSION_OVERRIDE=410;EGL_PLATFORM=surfaceless")
endif()
