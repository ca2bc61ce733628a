# Every C++ target of the project builds warning-free at this level; set
# once for the whole build, before any target. (C is only the generated
# Wayland bindings, which are not ours to warn about.) GCC and clang both
# take these flags; a flag only one knows needs a compiler test.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-Wall;-Wextra;-Wpedantic;-Wshadow;-Wconversion;-Wno-sign-conversion>")
if(VINTREL_WERROR)
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-Werror>")
endif()
