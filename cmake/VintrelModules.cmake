# A module the Linux program loads from beside itself when a part of it is
# first needed (process/module_beside.h): a shared object named FILE in the
# build's top folder, exporting one C function, whatever its static
# libraries bring kept inside it.
#   vintrel_module(target FILE file-name SOURCES source... LINKS library...)
function(vintrel_module target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILE" "SOURCES;LINKS")
  add_library(${target} MODULE ${arg_SOURCES})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${arg_FILE}
    PREFIX ""
    SUFFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PRIVATE ${arg_LINKS})
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
endfunction()

# The static libraries a module is made of are position independent.
#   vintrel_for_modules(library...)
function(vintrel_for_modules)
  set_target_properties(${ARGN} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
