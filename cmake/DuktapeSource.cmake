# Duktape compiled here from its single-file source, as the static library
# larkbox_duktape_source (include its folder, link the target).
#
# Debian's duktape-dev ships the source in /usr/share/duktape: duktape.c with the
# duktape.h and duk_config.h it was made with. Builds that cannot use the system
# library take this one: the fuzz build, whose coverage instrumentation must reach
# inside the engine, and the Windows build, which has no Duktape library to link.
# So nothing here is specific to one platform: duk_config.h detects the platform by
# itself, and the math library is named only where the C library keeps it apart.
include_guard(GLOBAL)

set(LARKBOX_DUKTAPE_SOURCE_DIR "/usr/share/duktape" CACHE PATH
    "Folder with Duktape's duktape.c (and normally its duktape.h and duk_config.h)")

set(_duktape_source ${LARKBOX_DUKTAPE_SOURCE_DIR}/duktape.c)
if(NOT EXISTS ${_duktape_source})
  message(FATAL_ERROR "Duktape source not found: ${_duktape_source} (Debian: duktape-dev)")
endif()

# The two headers are copied into a folder of their own, so that the include path of
# a cross build never points into the build machine's /usr/include.
set(_duktape_include ${CMAKE_BINARY_DIR}/duktape_source_include)
foreach(_header duktape.h duk_config.h)
  set(_found "")
  foreach(_dir ${LARKBOX_DUKTAPE_SOURCE_DIR} /usr/include)
    if(NOT _found AND EXISTS ${_dir}/${_header})
      set(_found ${_dir}/${_header})
    endif()
  endforeach()
  if(NOT _found)
    message(FATAL_ERROR "Duktape header ${_header} not found next to ${_duktape_source}")
  endif()
  configure_file(${_found} ${_duktape_include}/${_header} COPYONLY)
endforeach()

add_library(larkbox_duktape_source STATIC ${_duktape_source})
set_target_properties(larkbox_duktape_source PROPERTIES C_STANDARD 99 C_EXTENSIONS ON)
target_include_directories(larkbox_duktape_source SYSTEM PUBLIC ${_duktape_include})
if(UNIX)
  target_link_libraries(larkbox_duktape_source PUBLIC m)
endif()
