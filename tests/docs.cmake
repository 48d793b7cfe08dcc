# The README's parameter reference says what the plug-in has: scripts/docs writes it from the
# plug-in's own parameter list and docs/parameters.txt, and this test fails when either has
# changed since (or a parameter is missing from the text). Pictures are not compared: they
# move with every change to the drawing and are drawn again by hand.
add_test(NAME readme_parameter_reference
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/docs --check $<TARGET_FILE:tarnfx-render>)
set_tests_properties(readme_parameter_reference PROPERTIES LABELS tool
  ENVIRONMENT "MESA_GL_VERSION_OVERRIDE=4.1;MESA_GLSL_VERSION_OVERRIDE=410;EGL_PLATFORM=surfaceless")
