# The OBS filter module inside real OBS (libobs, headless under Xvfb, Mesa through EGL): one
# test program with OBS's colour, image and media sources, the filter running Tarn Nodeweave
# and a hand-written careless FFGL effect; its frame of the default look is compared with
# tarnfx-render's. A second run gives OBS an OpenGL 3.3 context, which the filter must refuse.
# Skipped, with a message, only where libobs or OBS's modules are not installed.
find_path(OBS_MODULE_DIR image-source.so PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/obs-plugins /usr/lib/obs-plugins)
# Their data: OBS's layout puts it under share/obs/obs-plugins/NAME.
get_filename_component(OBS_MODULE_DATA_DIR ${OBS_MODULE_DIR}/../../../share/obs/obs-plugins ABSOLUTE)
if(NOT TARGET tarnfx-obs OR NOT OBS_MODULE_DIR)
  add_test(NAME obs_filter COMMAND sh -c
    "echo 'skipped: libobs-dev and obs-studio are not installed (scripts/install-deps installs them)'; exit 77")
  set_tests_properties(obs_filter PROPERTIES LABELS obs SKIP_RETURN_CODE 77)
  return()
endif()

find_package(libobs CONFIG REQUIRED)  # found for the module already; its target is local to host/

# The careless effect: an FFGL plug-in written without our kit.
add_library(CarelessEffect MODULE ${CMAKE_CURRENT_SOURCE_DIR}/obs/careless_effect.cpp)
set_target_properties(CarelessEffect PROPERTIES PREFIX "")
target_compile_options(CarelessEffect PRIVATE ${TARNFX_WARNINGS})
target_include_directories(CarelessEffect PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(CarelessEffect PRIVATE tarnfx_glsl tarnfx_glew)
target_link_options(CarelessEffect PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)

find_package(X11 REQUIRED)
add_executable(tarnfx_obs_filter_tests ${CMAKE_CURRENT_SOURCE_DIR}/obs/obs_filter_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/obs/obs_session.cpp ${CMAKE_CURRENT_SOURCE_DIR}/obs/gl_snapshot.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gl/gl_census.cpp)
target_compile_options(tarnfx_obs_filter_tests PRIVATE ${TARNFX_WARNINGS})
target_include_directories(tarnfx_obs_filter_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tarnfx_obs_filter_tests PRIVATE tarnfx_host OBS::libobs X11::X11 GTest::gtest)
set(OBS_TEST_DIR ${CMAKE_CURRENT_BINARY_DIR}/obs_filter)
target_compile_definitions(tarnfx_obs_filter_tests PRIVATE
  TARNFX_OBS_MODULE="$<TARGET_FILE:tarnfx-obs>"
  TARNFX_OBS_MODULE_DIR="${OBS_MODULE_DIR}"
  TARNFX_OBS_DATA_DIR="${OBS_MODULE_DATA_DIR}"
  TARNFX_PLUGIN_PATH="$<TARGET_FILE:TarnNodeweave>"
  TARNFX_TEST_PLUGIN_PATH="$<TARGET_FILE:TarnTestEffects>"
  TARNFX_CARELESS_EFFECT="$<TARGET_FILE:CarelessEffect>"
  TARNFX_OBS_TEST_DIR="${OBS_TEST_DIR}"
  TARNFX_MEDIA_DIR="${CMAKE_SOURCE_DIR}/.cache/media")
add_dependencies(tarnfx_obs_filter_tests tarnfx-obs TarnNodeweave TarnTestEffects CarelessEffect)

# The portrait from our test media, fetched once into .cache/media.
add_test(NAME obs_filter_media COMMAND ${CMAKE_SOURCE_DIR}/scripts/fetch-media grace_hopper.jpg)
set_tests_properties(obs_filter_media PROPERTIES FIXTURES_SETUP obs_media LABELS obs)

# OBS runs at 10 frames a second, so the effect's host time steps by 0.1 s, as tarnfx-render's
# --fps 10 does; FX_DEMO_CLOCK lets the shader clock follow it in both. The test plug-ins are
# found through TARNFX_FFGL_PATH; an FFGL effect whose instantiation fails is TarnTestEffects
# with an effect that does not compile.
set(OBS_TEST_ENV "FX_DEMO_CLOCK=1;TARNFX_FFGL_PATH=$<TARGET_FILE_DIR:CarelessEffect>;TARNFX_TEST_EFFECT=no_main"
  "MESA_GL_VERSION_OVERRIDE=4.1;MESA_GLSL_VERSION_OVERRIDE=410")
add_test(NAME obs_filter COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/with_xvfb $<TARGET_FILE:tarnfx_obs_filter_tests>
  --gtest_filter=-*OldGl*)
set_tests_properties(obs_filter PROPERTIES FIXTURES_REQUIRED obs_media FIXTURES_SETUP obs_filter_run LABELS obs
  ENVIRONMENT "${OBS_TEST_ENV}" TIMEOUT 300)

add_test(NAME obs_filter_refuses_old_gl COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/with_xvfb
  $<TARGET_FILE:tarnfx_obs_filter_tests> --gtest_filter=*OldGl*)
set_tests_properties(obs_filter_refuses_old_gl PROPERTIES LABELS obs TIMEOUT 120
  ENVIRONMENT "MESA_GL_VERSION_OVERRIDE=3.3;MESA_GLSL_VERSION_OVERRIDE=330")

# The filter's frame of the default look against tarnfx-render's for the same picture, size,
# parameters and host times, by the live host's comparison.
add_test(NAME obs_filter_matches_render
  COMMAND ${CMAKE_COMMAND} -DRENDER=$<TARGET_FILE:tarnfx-render> -DCOMPARE=$<TARGET_FILE:live_host_frames>
          "-DARGS=-i|${CMAKE_SOURCE_DIR}/.cache/media/grace_hopper.png|--size|512x600|--fps|10|--frames|6"
          -DLAST=5 -DLIVE=${OBS_TEST_DIR}/default_look.png -DWORKDIR=${OBS_TEST_DIR}/compare
          -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/live_host_compare.cmake)
set_tests_properties(obs_filter_matches_render PROPERTIES FIXTURES_REQUIRED "obs_media;obs_filter_run" LABELS obs
  ENVIRONMENT "MESA_GL_VERSION_OVERRIDE=4.1;MESA_GLSL_VERSION_OVERRIDE=410;EGL_PLATFORM=surfaceless")
