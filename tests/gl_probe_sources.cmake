# The GLSL probe helper shared by GL tests is no *_test.cpp, so the test glob does not take it.
if(TARGET tarnfx_gl_tests)
  target_sources(tarnfx_gl_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/gl/glsl_probe.cpp)
endif()
