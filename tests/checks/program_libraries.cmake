# Fails when the program maps at start a library that only its modules load,
# on first use (src/util/lazy_module.h): Qt Multimedia, QtBluetooth, QtPdf,
# Zint, libqrencode and what they pull in.
# Run as: cmake -DPROGRAM=<bin/kelvo-app> -P program_libraries.cmake

cmake_policy(VERSION 3.25)

if(NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "no program at '${PROGRAM}': build kelvo-app first")
endif()
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE mapped RESULT_VARIABLE failed)
if(failed OR NOT mapped MATCHES "libQt6Core")
  message(FATAL_ERROR "ldd could not list the libraries of ${PROGRAM}")
endif()
set(faults "")
foreach(lib Qt6Multimedia Qt6MultimediaWidgets Qt6Bluetooth Qt6Pdf zint qrencode pulse sndfile gstreamer)
  if(mapped MATCHES "lib${lib}[.-]")
    string(APPEND faults "\n  lib${lib}")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "${PROGRAM} maps at start what only its modules need:${faults}")
endif()
