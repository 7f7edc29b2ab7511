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
