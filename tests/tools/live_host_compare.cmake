# Draws with tarnfx-render the frames a live host screenshot shows, and once more with Density
# 0 (the same picture without the network), then compares the screenshot with the last frame.
#   -DRENDER=exe -DCOMPARE=exe -DARGS=a|b|c -DLAST=n -DLIVE=png -DWORKDIR=dir
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
string(REPLACE "|" ";" args "${ARGS}")
foreach(pass IN ITEMS expected background)
  set(extra "")
  if(pass STREQUAL "background")
    set(extra --set Density=0)
  endif()
  execute_process(COMMAND ${RENDER} ${args} ${extra} --quiet -o ${pass}_%d.png WORKING_DIRECTORY ${WORKDIR}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "tarnfx-render (${pass}) ended with ${result}:\n${out}${err}")
  endif()
endforeach()
execute_process(COMMAND ${COMPARE} compare ${LIVE} ${WORKDIR}/expected_${LAST}.png ${WORKDIR}/background_${LAST}.png
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}${err}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the live host's frame differs from tarnfx-render's (actual ${LIVE}, expected "
    "${WORKDIR}/expected_${LAST}.png)")
endif()
