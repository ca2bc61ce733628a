# How a test gets a display: every test that needs an X server runs under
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

# Every GoogleTest case of a test program, each a test of its own under a
# virtual display of its own. The cases are listed from the built program
# (under a display too), so a new TEST or TEST_F runs with no list edited:
#   vintrel_discover_tests_on_xvfb(target SCREEN screen [PREFIX prefix] [LABELS labels...] [TIMEOUT seconds])
function(vintrel_discover_tests_on_xvfb target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SCREEN;PREFIX;TIMEOUT" "LABELS")
  # GoogleTest's discovery runs the program, and each case, through this.
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${VINTREL_WITH_XVFB};${arg_SCREEN};--")
  set(properties LABELS "${arg_LABELS}")
  if(arg_TIMEOUT)
    list(APPEND properties TIMEOUT ${arg_TIMEOUT})
  endif()
  gtest_discover_tests(${target} TEST_PREFIX "${arg_PREFIX}" PROPERTIES ${properties} DISCOVERY_TIMEOUT 60)
endfunction()
