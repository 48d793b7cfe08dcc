# End-to-end runs of tarnfx-render: a tiny generated picture through the built plug-in into
# PNG frames, a cut-out contact sheet, a video round trip (when ffmpeg is there), and the
# failures a user meets first. Each run takes a second or two on llvmpipe.
add_executable(render_tool_png ${CMAKE_CURRENT_SOURCE_DIR}/tools/render_tool_png.cpp)
target_compile_options(render_tool_png PRIVATE ${TARNFX_WARNINGS})
target_link_libraries(render_tool_png PRIVATE tarnfx_host)

set(RENDER_TOOL_DIR ${CMAKE_CURRENT_BINARY_DIR}/render_tool)
set(RENDER_TOOL_INPUT ${RENDER_TOOL_DIR}/input.png)
set(RENDER_TOOL_ENV "MESA_GL_VERSION_OVERRIDE=4.1;MESA_GLSL_VERSION_OVERRIDE=410;EGL_PLATFORM=surfaceless")

add_test(NAME render_tool_make_input COMMAND render_tool_png make ${RENDER_TOOL_INPUT})
set_tests_properties(render_tool_make_input PROPERTIES FIXTURES_SETUP render_tool_input LABELS tool)

# name, expected ending (success/failure), arguments ('|' between them), then for a success
# the files to check ("file:w:h[:min]", '|' between them), for a failure the stderr pattern.
function(render_tool_case name expect args detail)
  if(expect STREQUAL "success")
    set(extra "-DCHECKER=$<TARGET_FILE:render_tool_png>" "-DCHECKS=${detail}" ${ARGN})
  else()
    set(extra "-DMESSAGE=${detail}")
  endif()
  add_test(NAME render_tool_${name}
    COMMAND ${CMAKE_COMMAND} "-DTOOL=$<TARGET_FILE:tarnfx-render>" "-DARGS=${args}"
            -DWORKDIR=${RENDER_TOOL_DIR}/${name} -DEXPECT=${expect} ${extra}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/render_tool_check.cmake)
  set_tests_properties(render_tool_${name} PROPERTIES FIXTURES_REQUIRED render_tool_input LABELS tool
    ENVIRONMENT "${RENDER_TOOL_ENV}")
endfunction()

set(in "-i|${RENDER_TOOL_INPUT}")
set(small "--size|160x90|--frames|2")
render_tool_case(png_frames success
  "${in}|${small}|--set|Cell=40|--set|mode=white|--set|Volume 3D=0.2|-o|out/frame_%04d.png"
  "out/frame_0000.png:160:90|out/frame_0001.png:160:90")
# A 16:9 picture in a square frame: fitted with clear bars, not stretched (Mix 0 shows the
# input as the plug-in received it).
render_tool_case(still_letterboxed success "${in}|--size|90x90|--frames|1|--set|Mix=0|-o|square.png"
  "square.png:90:90" -DLETTERBOXED=square.png)
render_tool_case(cutout_sheet success
  "--cutout|${RENDER_TOOL_INPUT}|--background|#405060|--size|80x46|--warmup|1|--sheet|sheet.png|--vary|Mode=Overlay,White|--vary|Cell=30,60"
  "sheet.png:160:92:min")

render_tool_case(missing_input failure "-i|no/such/picture.png|${small}|-o|f_%d.png" "no such file: no/such/picture.png")
render_tool_case(missing_plugin failure "--plugin|no/such/plugin.so|${in}|${small}|-o|f_%d.png" "no such file")
render_tool_case(not_a_plugin failure "--plugin|${RENDER_TOOL_INPUT}|${in}|${small}|-o|f_%d.png" "could not be loaded")
render_tool_case(unknown_parameter failure "${in}|${small}|--set|Wobble=2|-o|f_%d.png" "unknown parameter \"Wobble\"")
render_tool_case(not_a_number failure "${in}|${small}|--set|Cell=wide|-o|f_%d.png" "bad value \"wide\" for Cell: not a number")
render_tool_case(out_of_range failure "${in}|${small}|--set|Cell=500|-o|f_%d.png" "Cell: outside its range 6 to 60")
render_tool_case(unknown_label failure "${in}|${small}|--set|Mode=Neon|-o|f_%d.png" "bad value \"Neon\" for Mode: expected one of \"Overlay\", \"White\"")
render_tool_case(unknown_varied_label failure "${in}|--size|80x46|--sheet|s.png|--vary|Scope=Body" "bad value \"Body\" for Scope")
render_tool_case(columns_need_one_vary failure "${in}|--size|80x46|--sheet|s.png|--columns|2|--vary|Mode=Overlay,White|--vary|Cell=30,60"
  "--columns wraps a sheet with exactly one --vary")
render_tool_case(crop_outside failure "${in}|--size|80x46|--crop|40x40+50+10|--sheet|s.png|--vary|Mode=Overlay,White"
  "--crop reaches outside the --size of the render")
render_tool_case(pattern_needed failure "${in}|${small}|-o|single.png" "frame number in the file name")
render_tool_case(bad_size failure "${in}|--size|wide|-o|f.png" "bad value \"wide\" for --size")

render_tool_case(unknown_option failure "${in}|--wobble|3|-o|f.png" "unknown option --wobble")
render_tool_case(needs_value failure "${in}|-o|f_%d.png|--frames" "--frames needs a value")

# Hand-edited presets: what is skipped or clamped is said, a faulty file stops the render.
# (A preset that loads cleanly is drawn in tests/live_host.cmake against the live host.)
set(RENDER_PRESETS ${RENDER_TOOL_DIR}/presets)
file(WRITE ${RENDER_PRESETS}/warnings.json "{\"parameters\": {\"Cell\": 500, \"Wobble\": 1}}\n")
file(WRITE ${RENDER_PRESETS}/not_json.json "Cell=30\n")
file(WRITE ${RENDER_PRESETS}/bad_value.json "{\"parameters\": {\"Cell\": 30, \"Mode\": \"Neon\"}}\n")
render_tool_case(preset_warnings success "${in}|${small}|--preset|${RENDER_PRESETS}/warnings.json|-o|f_%d.png"
  "f_1.png:160:90"
  "-DMESSAGE=warnings.json: Cell 500 is outside its range 6 to 60: set to 60\n.*warnings.json: unknown parameter \"Wobble\" skipped")
render_tool_case(preset_not_json failure "${in}|${small}|--preset|${RENDER_PRESETS}/not_json.json|-o|f_%d.png"
  "preset .*not_json.json: not JSON")
render_tool_case(preset_bad_value failure "${in}|${small}|--preset|${RENDER_PRESETS}/bad_value.json|-o|f_%d.png"
  "preset .*bad_value.json: bad value \"Neon\" for Mode")

# A plug-in whose factory makes no effect.
render_tool_case(plugin_without_effect failure "--plugin|$<TARGET_FILE:TarnTestEffects>|${in}|${small}|-o|f_%d.png"
  "plug-in (could not be loaded|failed to instantiate)")
set_property(TEST render_tool_plugin_without_effect APPEND PROPERTY ENVIRONMENT "TARNFX_TEST_EFFECT=no_such_effect")

find_program(FFMPEG_EXECUTABLE ffmpeg)
if(FFMPEG_EXECUTABLE)
  # Encode a clip, then decode it again as an input: both pipes to ffmpeg.
  # Cells of a few pixels, so the network shows at this size.
render_tool_case(video_out success "${in}|--size|160x90|--frames|3|--set|Cell=60|-o|clip.mp4" "")
  set_tests_properties(render_tool_video_out PROPERTIES FIXTURES_SETUP render_tool_clip)
  # Mix 0 passes the decoded input through: a flat frame means the decoding pipe failed.
  render_tool_case(video_in success
    "-i|${RENDER_TOOL_DIR}/video_out/clip.mp4|--size|96x54|--frames|2|--set|Mix=0|-o|from_clip_%d.png"
    "from_clip_0.png:96:54|from_clip_1.png:96:54")
  set_tests_properties(render_tool_video_in PROPERTIES FIXTURES_REQUIRED "render_tool_input;render_tool_clip")
endif()
