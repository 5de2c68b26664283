# Delay-import libraries for Windows system DLLs (mingw-w64): a program linked with one
# does not load the DLL when it starts but at the first call into it. Made at configure
# time from the toolchain's own import library: every function it names goes into a
# module definition, which dlltool turns into the delay-import library. A function that
# is not in the import library cannot be linked either way, so nothing is lost.
#
#   larkbox_delay_import_libraries(<out_var> wininet crypt32 ...)
#
# sets <out_var> to the delay-import libraries, to link instead of the plain names.
# Link the plain import library after them where it also holds code of its own (ws2_32
# does): the linker takes each function from the first library that has it.
function(larkbox_delay_import_libraries out_var)
  set(folder ${CMAKE_BINARY_DIR}/delay-import)
  file(MAKE_DIRECTORY ${folder})
  set(libraries)
  foreach(name ${ARGN})
    find_library(LARKBOX_IMPORT_LIBRARY_${name} NAMES lib${name}.a REQUIRED)
    set(import ${LARKBOX_IMPORT_LIBRARY_${name}})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${import})
    execute_process(COMMAND ${CMAKE_DLLTOOL} --identify ${import}
                    OUTPUT_VARIABLE dll OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_NM} --defined-only ${import}
                    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    # Each imported function has an import-table slot "__imp_<name>" (symbol kind I).
    string(REGEX MATCHALL " I __imp_[^\r\n ]+" slots "${symbols}")
    list(TRANSFORM slots REPLACE "^ I __imp_" "")
    list(REMOVE_DUPLICATES slots)
    list(JOIN slots "\n" exports)
    file(WRITE ${folder}/${name}.def "LIBRARY \"${dll}\"\nEXPORTS\n${exports}\n")
    set(library ${folder}/lib${name}_delay.a)
    execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${folder}/${name}.def --dllname ${dll}
                            --output-delaylib ${library}
                    COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND libraries ${library})
  endforeach()
  set(${out_var} ${libraries} PARENT_SCOPE)
endfunction()
