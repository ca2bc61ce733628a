# How tests are made and run. Every test that needs an X server runs under
# tests/support/with-xvfb, on a private Xvfb of its own, so tests run side by
# side. SCREEN is WIDTHxHEIGHTxDEPTH, optionally with ",WORD=WxHxD" for the
# cases whose names hold WORD (see with-xvfb).
set(VINTREL_WITH_XVFB ${PROJECT_SOURCE_DIR}/tests/support/with-xvfb)

# One command under a virtual display:
#   vintrel_test_on_xvfb(NAME name SCREEN screen COMMAND command... [LABELS labels...] [TIMEOUT seconds])
function(vintrel_test_on_xvfb)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;SCREEN;TIMEOUT" "COMMAND;LABELS")
  add_test(NAME ${arg_NAME} COMMAND ${VINTREL_WITH_XVFB} ${arg_SCREEN} -- ${arg_COMMAND})
  if(arg_LABELS)
    set_tests_properties(${arg_NAME} PROPERTIES LABELS "${arg_LABELS}")
  endif()
  if(arg_TIMEOUT)
    set_tests_properties(${arg_NAME} PROPERTIES TIMEOUT ${arg_TIMEOUT})
  endif()
endfunction()

# A GoogleTest program whose every case is a test of its own, listed from the
# built program, so a new TEST or TEST_F runs with no list edited. With
# SCREEN each case runs under a virtual display of its own (and the listing
# too); without, as it is.
#   vintrel_gtest(target SOURCES source... [LINKS library...] [LABELS labels...]
#                 [SCREEN screen] [PREFIX prefix] [TIMEOUT seconds])
function(vintrel_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SCREEN;PREFIX;TIMEOUT" "SOURCES;LINKS;LABELS")
  add_executable(${target} ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE ${arg_LINKS} GTest::gtest_main)
  vintrel_discover_gtests(${target} SCREEN "${arg_SCREEN}" PREFIX "${arg_PREFIX}" LABELS "${arg_LABELS}"
                          TIMEOUT "${arg_TIMEOUT}")
endfunction()

# The real vintrel under test: a GoogleTest program that knows where vintrel
# is, keeps what it makes (screenshots) in its own build folder, and is
# built after the program and its pictures. Takes vintrel_gtest's arguments.
function(vintrel_real_program_tests target)
  vintrel_gtest(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE vintrel_e2e_support)
  target_compile_definitions(${target} PRIVATE
    VINTREL_EXECUTABLE="$<TARGET_FILE:vintrel>"
    VINTREL_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  add_dependencies(${target} vintrel vintrel_pictures)
endfunction()

# The cases of a built GoogleTest program, as vintrel_gtest lists them.
#   vintrel_discover_gtests(target [SCREEN screen] [PREFIX prefix] [LABELS labels...] [TIMEOUT seconds])
function(vintrel_discover_gtests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SCREEN;PREFIX;TIMEOUT" "LABELS")
  set(properties LABELS "${arg_LABELS}")
  if(arg_TIMEOUT)
    list(APPEND properties TIMEOUT ${arg_TIMEOUT})
  endif()
  if(arg_SCREEN)
    # GoogleTest's discovery runs the program, and each case, through this.
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${VINTREL_WITH_XVFB};${arg_SCREEN};--")
  endif()
  gtest_discover_tests(${target} TEST_PREFIX "${arg_PREFIX}" PROPERTIES ${properties} DISCOVERY_TIMEOUT 60)
endfunction()
