# The OBS filter's parts without OBS (clock, parameter mailbox, effect folders), tested
# without OBS.
set(TARNFX_OBS_LOGIC_SOURCES effect_folders.cpp elf_exports.cpp filter_clock.cpp param_mailbox.cpp)
list(TRANSFORM TARNFX_OBS_LOGIC_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_library(tarnfx_obs_logic STATIC ${TARNFX_OBS_LOGIC_SOURCES} ${CMAKE_SOURCE_DIR}/host/live/beat_clock.cpp)
target_include_directories(tarnfx_obs_logic PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(tarnfx_obs_logic PRIVATE ${TARNFX_WARNINGS})
