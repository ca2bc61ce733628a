# How tests are made and run. Every test that needs an X server runs under
# tests/support/with-xvfb, on a private Xvfb of its own, so tests run side by
# side. SCREEN is WIDTHxHEIGHTxDEPTH, optionally with ",WORD=WxHxD" for the
# cases whose names hold WORD (see with-xvfb).
set(VINTREL_WITH_XVFB ${PROJECT_SOURCE_DIR}/tests/support/with-xvfb)
# Tests on a Wayland desktop run under tests/support/with-desktop, each on a
# desktop of its own, as the user it makes (compositors refuse root).
set(VINTREL_WITH_DESKTOP ${PROJECT_SOURCE_DIR}/tests/support/with-desktop)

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

# One command on a desktop of its own (see with-desktop), started in a copy
# of KIT, the folder vintrel_test_kit made:
#   vintrel_test_on_desktop(NAME name DESKTOP desktop [ARGUMENTS harness-option...] KIT folder
#                           COMMAND command... [LABELS labels...] [TIMEOUT seconds])
function(vintrel_test_on_desktop)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;DESKTOP;KIT;TIMEOUT" "ARGUMENTS;COMMAND;LABELS")
  add_test(NAME ${arg_NAME}
           COMMAND ${VINTREL_WITH_DESKTOP} ${arg_DESKTOP} ${arg_ARGUMENTS} --copy ${arg_KIT} -- ${arg_COMMAND})
  set_tests_properties(${arg_NAME} PROPERTIES LABELS "${arg_LABELS}")
  if(arg_TIMEOUT)
    set_tests_properties(${arg_NAME} PROPERTIES TIMEOUT ${arg_TIMEOUT})
  endif()
endfunction()

# A kit: a folder of what tests of the real program need, made at build
# time, which a desktop's test user can read in its copy (a root's clone of
# this tree may be unreadable to others).
#   vintrel_test_kit(target FOLDER folder [PROGRAM] [SCRIPT script] [TOOLS target...] [FILES file...]
#                    [PLACED target path ...])
# PROGRAM: the program with its modules and pictures, in program/. SCRIPT:
# an end-to-end script, with the library it sources (tests/support/
# e2e-lib.sh) and the frame checker it runs, with the picture readers the
# checker imports. TOOLS: built programs; FILES: files; both at the top.
# PLACED: built targets, each followed by its path in the kit.
function(vintrel_test_kit target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "PROGRAM" "FOLDER;SCRIPT" "TOOLS;FILES;PLACED")
  set(kit ${arg_FOLDER})
  set(copy ${CMAKE_COMMAND} -E copy_if_different)
  set(commands COMMAND ${CMAKE_COMMAND} -E make_directory ${kit})
  set(built ${arg_TOOLS})
  if(arg_PROGRAM)
    set(pictures vintrel.bmp flake.bmp vintrel-16.png vintrel-32.png)
    list(TRANSFORM pictures PREPEND ${PROJECT_SOURCE_DIR}/assets/)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory ${kit}/program
         COMMAND ${copy} $<TARGET_FILE:vintrel> $<TARGET_FILE:vintrel_dialog_module> $<TARGET_FILE:vintrel_x11_module>
                 $<TARGET_FILE:vintrel_idle_module> ${pictures} ${kit}/program/)
    list(APPEND built vintrel vintrel_dialog_module vintrel_x11_module vintrel_idle_module)
  endif()
  set(files ${arg_FILES})
  if(arg_SCRIPT)
    list(APPEND files ${arg_SCRIPT})
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory ${kit}/tests/support ${kit}/assets/generate
         COMMAND ${copy} ${PROJECT_SOURCE_DIR}/tests/support/e2e-lib.sh ${PROJECT_SOURCE_DIR}/tests/support/frame_on_screen.py
                 ${kit}/tests/support/
         COMMAND ${copy} ${PROJECT_SOURCE_DIR}/assets/generate/picture_readers.py ${kit}/assets/generate/)
  endif()
  foreach(tool IN LISTS arg_TOOLS)
    list(APPEND commands COMMAND ${copy} $<TARGET_FILE:${tool}> ${kit}/)
  endforeach()
  if(files)
    list(APPEND commands COMMAND ${copy} ${files} ${kit}/)
  endif()
  while(arg_PLACED)
    list(POP_FRONT arg_PLACED placed path)
    get_filename_component(place ${kit}/${path} DIRECTORY)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory ${place}
         COMMAND ${copy} $<TARGET_FILE:${placed}> ${kit}/${path})
    list(APPEND built ${placed})
  endwhile()
  add_custom_target(${target} ALL ${commands} COMMENT "The kit ${kit}")
  if(built)
    add_dependencies(${target} ${built})
  endif()
endfunction()

# One test per case of an end-to-end script in KIT (vintrel_test_kit's
# SCRIPT): per function case_NAME whose opening brace is followed by a
# comment naming the desktop the case runs on and that harness's options,
#   case_NAME() { # DESKTOP [OPTION...]
# DESKTOP is one of with-desktop's (the case runs as the user it makes, in
# a copy of KIT), or xvfb (on an Xvfb of SCREEN, in KIT itself, as whoever
# runs the tests). The tests are PREFIX.NAME, with LABELS, and with
# DESKTOP_LABEL the desktop too; so a case added to the script runs with no
# list edited.
#   vintrel_script_cases(script KIT folder PREFIX prefix LABELS labels... [DESKTOP_LABEL] [SCREEN screen])
function(vintrel_script_cases script)
  cmake_parse_arguments(PARSE_ARGV 1 arg "DESKTOP_LABEL" "KIT;PREFIX;SCREEN" "LABELS")
  get_filename_component(script_name ${script} NAME)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  file(STRINGS ${script} case_lines REGEX "^case_[a-z0-9_]+\\(\\) *{ *#")
  foreach(line IN LISTS case_lines)
    string(REGEX REPLACE "^case_([a-z0-9_]+)\\(\\).*" "\\1" name "${line}")
    string(REGEX REPLACE "^[^#]*# *" "" options "${line}")
    separate_arguments(options UNIX_COMMAND "${options}")
    list(POP_FRONT options desktop)
    set(labels ${arg_LABELS})
    if(arg_DESKTOP_LABEL)
      list(APPEND labels ${desktop})
    endif()
    if(desktop STREQUAL "xvfb")
      vintrel_test_on_xvfb(NAME ${arg_PREFIX}.${name} SCREEN ${arg_SCREEN} COMMAND bash ${arg_KIT}/${script_name} ${name}
                           LABELS ${labels} TIMEOUT 120)
    else()
      vintrel_test_on_desktop(NAME ${arg_PREFIX}.${name} DESKTOP ${desktop} ARGUMENTS ${options} KIT ${arg_KIT}
                              COMMAND bash ./${script_name} ${name} LABELS ${labels} TIMEOUT 120)
    endif()
  endforeach()
endfunction()
