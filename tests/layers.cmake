# The layer order of the plug-in's folders: every include of a layer points to its own folder
# or a layer below it (scripts/layers; --list prints the include graph).
add_test(NAME include_layers COMMAND ${CMAKE_SOURCE_DIR}/scripts/layers)
set_tests_properties(include_layers PROPERTIES LABELS nogl)
