# Compiler cache, linker and warnings shared by every target.

find_program(KELVO_CCACHE ccache)
if(KELVO_CCACHE)
  # Precompiled headers need these relaxations or ccache never hits. Paths are
  # hashed relative to the checkout, so a clone in another folder hits what the
  # last build left; the inode cache hashes each precompiled header once, not
  # once per file that uses it.
  set(_launcher ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" "CCACHE_NOHASHDIR=1" "CCACHE_INODECACHE=1"
      ${KELVO_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

find_program(KELVO_MOLD mold)
if(KELVO_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

# Debug builds carry full debug information for people; the test script turns it
# off, since most of a debug build's time and disk go into it and nobody steps
# through a CI run.
option(KELVO_DEBUG_INFO "Debug information in Debug builds" ON)
if(NOT KELVO_DEBUG_INFO)
  add_compile_options(-g0)
endif()

# Address and undefined-behaviour sanitizers, for a build directory of its own.
# Tests halt on the first report (UBSAN_OPTIONS, so that the suppression can
# still apply); leaks are checked. The only undefined-behaviour suppression is
# for Qt 6.4's own QList::operator==, which calls memcmp with a null pointer and
# a zero length; the leak suppressions (lsan.supp) name only blocks that system
# libraries keep for the life of the process.
option(KELVO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
set(KELVO_SANITIZE_ENV "")
if(KELVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  # Position-dependent executables: a sanitized test program is about 1 GB as
  # a PIE, a third of it relocations of the sanitizer's globals table, and the
  # tree's 46 of them did not fit on the shared disk.
  add_link_options(-fsanitize=address,undefined -no-pie)
  set(KELVO_SANITIZE_ENV
      "ASAN_OPTIONS=detect_leaks=1"
      "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${CMAKE_CURRENT_LIST_DIR}/ubsan.supp")
endif()
