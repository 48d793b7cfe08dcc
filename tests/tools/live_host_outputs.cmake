# Checks what the live host's end-to-end script left in its folder.
#   -DCHECK=presets   saving, loading and saving again gives the same file, and that file is the
#                     preset the script loaded (the repository's, saved by the live host)
#   -DCHECK=click     the click on the panel's Cell slider reached the plug-in: the saved value
#                     is near the slider's top and the picture changed
#   -DCHECK=recording the recording holds one frame per frame drawn, at the output size
#   -DCHECK=placement the window shows the output scaled into the room beside the panel
#                     (400 pixels wide), centred, its aspect ratio kept
#   -DCHECK=loop      a video input starts again at its end: the same frame of the clip shows
#                     in two loops, another one in between
#   -DDIR=folder -DPRESET=json -DFRAMES=exe -DFFPROBE=exe
function(read_file name var)
  if(NOT EXISTS ${DIR}/${name})
    message(FATAL_ERROR "the script wrote no ${name}")
  endif()
  file(READ ${DIR}/${name} text)
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "presets")
  read_file(saved.json saved)
  read_file(saved_again.json again)
  file(READ ${PRESET} loaded)
  if(NOT saved STREQUAL again)
    message(FATAL_ERROR "saving after loading a saved preset changed it:\n${saved}\n---\n${again}")
  endif()
  if(NOT saved STREQUAL loaded)
    message(FATAL_ERROR "the saved values differ from the loaded preset ${PRESET}:\n${saved}")
  endif()
elseif(CHECK STREQUAL "click")
  read_file(clicked.json clicked)
  string(JSON cell GET "${clicked}" parameters Cell)
  message(STATUS "Cell after the click: ${cell}")
  if(cell LESS 50 OR cell GREATER 60)
    message(FATAL_ERROR "Cell is ${cell} after a click at 95 % of its slider (6 to 60)")
  endif()
  execute_process(COMMAND ${FRAMES} differ ${DIR}/clicked.png ${DIR}/preset.png RESULT_VARIABLE differ
    OUTPUT_VARIABLE out)
  message(STATUS "${out}")
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "the picture did not change with the clicked value")
  endif()
elseif(CHECK STREQUAL "recording")
  execute_process(COMMAND ${FFPROBE} -v error -count_frames -select_streams v:0
    -show_entries stream=width,height,nb_read_frames -of csv=p=0 ${DIR}/clip.mp4
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(STRIP "${out}" out)
  message(STATUS "clip.mp4: ${out} (width,height,frames)")
  if(NOT result EQUAL 0 OR NOT out STREQUAL "320,180,3")
    message(FATAL_ERROR "expected a 320x180 clip of 3 frames: ${out}${err}")
  endif()
elseif(CHECK STREQUAL "placement")
  execute_process(COMMAND ${FRAMES} shown ${DIR}/window.png ${DIR}/small.png 400 RESULT_VARIABLE placed
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message(STATUS "${out}${err}")
  if(NOT placed EQUAL 0)
    message(FATAL_ERROR "the window does not show the output where it should")
  endif()
elseif(CHECK STREQUAL "loop")
  execute_process(COMMAND ${FRAMES} same ${DIR}/first.png ${DIR}/again.png RESULT_VARIABLE same OUTPUT_VARIABLE out)
  execute_process(COMMAND ${FRAMES} same ${DIR}/first.png ${DIR}/next.png RESULT_VARIABLE moved OUTPUT_VARIABLE out2)
  message(STATUS "${out}${out2}")
  if(NOT same EQUAL 0 OR moved EQUAL 0)
    message(FATAL_ERROR "expected frame 7 to repeat frame 1 of the clip and frame 2 to differ from it")
  endif()
else()
  message(FATAL_ERROR "unknown check ${CHECK}")
endif()
