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
