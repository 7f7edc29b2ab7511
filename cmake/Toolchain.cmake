# Compiler cache, linker and warnings shared by every target.

find_program(KELVO_CCACHE ccache)
if(KELVO_CCACHE)
  # Precompiled headers need these relaxations or ccache never hits.
  set(_launcher ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${KELVO_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

find_program(KELVO_MOLD mold)
if(KELVO_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

# Address and undefined-behaviour sanitizers, for a build directory of its own.
# Tests halt on the first report (UBSAN_OPTIONS, so that the suppression can
# still apply); leaks are checked. The only suppression is for
# Qt 6.4's own QList::operator==, which calls memcmp with a null pointer and a
# zero length.
option(KELVO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
set(KELVO_SANITIZE_ENV "")
if(KELVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  set(KELVO_SANITIZE_ENV
      "ASAN_OPTIONS=detect_leaks=1"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${CMAKE_CURRENT_LIST_DIR}/ubsan.supp")
endif()
