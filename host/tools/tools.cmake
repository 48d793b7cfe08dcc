# What the host tools share: inputs and outputs, parameter values, presets, command lines,
# labels, contact sheets, child processes.
find_package(CLI11 CONFIG REQUIRED)
find_package(nlohmann_json 3.9 CONFIG REQUIRED)
find_path(STB_TRUETYPE_INCLUDE_DIR stb_truetype.h PATH_SUFFIXES stb REQUIRED)
find_library(STB_LIB stb REQUIRED)
find_file(TARNFX_LABEL_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu PATH_SUFFIXES truetype/dejavu
  REQUIRED DOC "DejaVu Sans, the labels' typeface (Debian's fonts-dejavu-core)")

set(TARNFX_TOOLS_SOURCES
  colour.cpp command_line.cpp contact_sheet.cpp file_text.cpp font.cpp frame_sink.cpp frame_source.cpp input.cpp letterbox.cpp
  param_values.cpp plugin_session.cpp preset.cpp progress.cpp settings.cpp subprocess.cpp)
list(TRANSFORM TARNFX_TOOLS_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_library(tarnfx_tools STATIC ${TARNFX_TOOLS_SOURCES})
target_compile_options(tarnfx_tools PRIVATE ${TARNFX_WARNINGS})
target_include_directories(tarnfx_tools SYSTEM PRIVATE ${STB_TRUETYPE_INCLUDE_DIR})
target_link_libraries(tarnfx_tools PUBLIC tarnfx_host PRIVATE CLI11::CLI11 nlohmann_json::nlohmann_json ${STB_LIB})
target_compile_definitions(tarnfx_tools PRIVATE TARNFX_LABEL_FONT="${TARNFX_LABEL_FONT}"
  TARNFX_DEFAULT_PLUGIN="$<TARGET_FILE:TarnNodeweave>")
