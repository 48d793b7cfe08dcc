# End-to-end runs of tarnfx-live, each on an X display of its own (tests/tools/with_xvfb; Mesa
# llvmpipe through GLX). One script drives the window as a user would, with the GL state
# contract checked around every plug-in call; its screenshots are compared with the same frames
# drawn by tarnfx-render, and its presets, recording, panel click and the place of the scaled
# output in the window are checked. The failures
# a user meets first end with a message, never a window left hanging. About half a minute in all.
find_program(XVFB_EXECUTABLE Xvfb REQUIRED)
find_program(FFPROBE_EXECUTABLE ffprobe REQUIRED)

add_executable(live_host_frames ${CMAKE_CURRENT_SOURCE_DIR}/tools/live_host_frames.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/reference/nodeweave_reference.cpp)
target_compile_options(live_host_frames PRIVATE ${TARNFX_WARNINGS})
target_include_directories(live_host_frames PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(live_host_frames PRIVATE tarnfx_host)

set(LIVE_DIR ${CMAKE_CURRENT_BINARY_DIR}/live_host)
set(LIVE_INPUT ${LIVE_DIR}/input.png)
set(LIVE_PRESET ${CMAKE_SOURCE_DIR}/presets/amber-weave.json)
set(LIVE_ENV "MESA_GL_VERSION_OVERRIDE=4.1;MESA_GLSL_VERSION_OVERRIDE=410")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/tools/live_host_script.txt.in ${LIVE_DIR}/script.txt @ONLY)
file(WRITE ${LIVE_DIR}/bad_script.txt "wait 1\nwobble 3\n")
file(WRITE ${LIVE_DIR}/not_a_video.mp4 "this is no video\n")
file(WRITE ${LIVE_DIR}/load_fails.txt "wait 1\nload ${LIVE_DIR}/not_a_video.mp4\nquit\n")
add_test(NAME live_host_make_input COMMAND render_tool_png make ${LIVE_INPUT})
set_tests_properties(live_host_make_input PROPERTIES FIXTURES_SETUP live_host_input LABELS live)

# name, expected ending (success/failure), tarnfx-live's arguments ('|' between them), then the
# checker's options (see tools/render_tool_check.cmake).
function(live_host_case name expect args)
  add_test(NAME live_host_${name}
    COMMAND ${CMAKE_COMMAND} -DTOOL=${CMAKE_CURRENT_SOURCE_DIR}/tools/with_xvfb
            "-DARGS=$<TARGET_FILE:tarnfx-live>|${args}" -DWORKDIR=${LIVE_DIR}/${name} -DEXPECT=${expect} ${ARGN}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/render_tool_check.cmake)
  set_tests_properties(live_host_${name} PROPERTIES FIXTURES_REQUIRED live_host_input LABELS live
    ENVIRONMENT "${LIVE_ENV}" TIMEOUT 120)
endfunction()

set(in "-i|${LIVE_INPUT}")
live_host_case(script success
  "${in}|--size|320x180|--fps|10|--set|Cell=40|--check-state|--script|${LIVE_DIR}/script.txt"
  -DCHECKER=$<TARGET_FILE:render_tool_png>
  "-DCHECKS=white.png:320:180|preset.png:320:180|clicked.png:320:180|small.png:160:120|window.png:1538:640"
  "-DNO_MESSAGE=GL state")
set_tests_properties(live_host_script PROPERTIES FIXTURES_SETUP live_host_run)

# name, the script's screenshot, then tarnfx-render's arguments for the frames up to it.
function(live_host_compare name shot args)
  add_test(NAME live_host_matches_render_${name}
    COMMAND ${CMAKE_COMMAND} -DRENDER=$<TARGET_FILE:tarnfx-render> -DCOMPARE=$<TARGET_FILE:live_host_frames>
            "-DARGS=${args}" -DLAST=5 -DLIVE=${LIVE_DIR}/script/${shot} -DWORKDIR=${LIVE_DIR}/compare_${name}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/live_host_compare.cmake)
  set_tests_properties(live_host_matches_render_${name} PROPERTIES FIXTURES_REQUIRED "live_host_input;live_host_run"
    LABELS live ENVIRONMENT "${LIVE_ENV};EGL_PLATFORM=surfaceless")
endfunction()
set(frames "${in}|--size|320x180|--fps|10|--frames|6")
live_host_compare(white white.png "${frames}|--set|Cell=40|--set|Mode=White")
live_host_compare(preset preset.png "${frames}|--preset|${LIVE_PRESET}|--start|0.6")

foreach(check IN ITEMS presets click recording placement)
  add_test(NAME live_host_${check}
    COMMAND ${CMAKE_COMMAND} -DCHECK=${check} -DDIR=${LIVE_DIR}/script -DPRESET=${LIVE_PRESET}
            -DFRAMES=$<TARGET_FILE:live_host_frames> -DFFPROBE=${FFPROBE_EXECUTABLE}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/live_host_outputs.cmake)
  set_tests_properties(live_host_${check} PROPERTIES FIXTURES_REQUIRED live_host_run LABELS live)
endforeach()

# The script's 3-frame recording as the input, passed through (Mix 0): frame 7 shows the clip's
# frame 1 again after two restarts. And the same clip on the wall clock, as users run it.
file(WRITE ${LIVE_DIR}/loop.txt
  "wait 2\nscreenshot first.png\nwait 1\nscreenshot next.png\nwait 5\nscreenshot again.png\nquit\n")
file(WRITE ${LIVE_DIR}/wall_clock.txt "wait 3\nscreenshot shown.png\nquit\n")
set(clip "-i|${LIVE_DIR}/script/clip.mp4|--size|160x90|--set|Mix=0")
live_host_case(video_loops success "${clip}|--fps|10|--script|${LIVE_DIR}/loop.txt")
live_host_case(wall_clock success "${clip}|--script|${LIVE_DIR}/wall_clock.txt"
  -DCHECKER=$<TARGET_FILE:render_tool_png> "-DCHECKS=shown.png:160:90")
set_tests_properties(live_host_video_loops live_host_wall_clock PROPERTIES FIXTURES_REQUIRED "live_host_input;live_host_run")
set_tests_properties(live_host_video_loops PROPERTIES FIXTURES_SETUP live_host_loop)
add_test(NAME live_host_loop_frames
  COMMAND ${CMAKE_COMMAND} -DCHECK=loop -DDIR=${LIVE_DIR}/video_loops -DFRAMES=$<TARGET_FILE:live_host_frames>
          -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/live_host_outputs.cmake)
set_tests_properties(live_host_loop_frames PROPERTIES FIXTURES_REQUIRED live_host_loop LABELS live)

live_host_case(missing_plugin failure "--plugin|no/such/plugin.so|${in}" "-DMESSAGE=no such file: no/such/plugin.so")
live_host_case(not_a_plugin failure "--plugin|${LIVE_INPUT}|${in}" "-DMESSAGE=could not be loaded")
live_host_case(instantiation_fails failure "--plugin|$<TARGET_FILE:TarnTestEffects>|${in}|--size|64x36"
  "-DMESSAGE=failed to instantiate \\(code 18\\)")
# An effect whose shader does not compile: the instance cannot be made.
set_property(TEST live_host_instantiation_fails APPEND PROPERTY ENVIRONMENT "TARNFX_TEST_EFFECT=no_main")
live_host_case(unreadable_input failure "-i|${LIVE_DIR}/not_a_video.mp4" "-DMESSAGE=decoding the video failed")
live_host_case(no_camera failure "--camera|/dev/no-such-camera" "-DMESSAGE=no camera at /dev/no-such-camera")
live_host_case(bad_script failure "${in}|--script|${LIVE_DIR}/bad_script.txt" "-DMESSAGE=line 2: unknown step \"wobble\"")
live_host_case(script_step_fails failure "${in}|--size|64x36|--script|${LIVE_DIR}/load_fails.txt"
  "-DMESSAGE=not JSON.*the script stopped at line 2")
