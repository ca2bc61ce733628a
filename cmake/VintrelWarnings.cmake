# Every target of the project builds warning-free at this level. GCC and
# clang both take these flags; a flag only one knows needs a compiler test.
function(vintrel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
  if(VINTREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
