# Turns json/helper_script.js into a C++ source holding it as one constant text.
# Called at build time: cmake -DINPUT=<js> -DOUTPUT=<cpp> -P embed_script.cmake
# Whole-line "//" comments and leading indentation are dropped; everything else, the
# first line included, is kept byte for byte.
file(READ "${INPUT}" script)

string(REGEX MATCH "[^\n -~]" stray "${script}")
if(NOT stray STREQUAL "")
  message(FATAL_ERROR "${INPUT}: only printable ASCII and line feeds are allowed")
endif()
string(FIND "${script}" ")js\"" delimiter)
if(NOT delimiter EQUAL -1)
  message(FATAL_ERROR "${INPUT}: must not contain the raw-string delimiter )js\"")
endif()

string(REGEX REPLACE "\n[ ]*//[^\n]*" "" script "${script}")
string(REGEX REPLACE "\n[ ]+" "\n" script "${script}")
string(REGEX REPLACE "\n+$" "" script "${script}")

file(WRITE "${OUTPUT}.tmp" "// Generated from json/helper_script.js by json/embed_script.cmake; do not edit.
#include \"json/helper_script.h\"

namespace larkbox {

const char kHelperScriptSource[] = R\"js(${script})js\";

}  // namespace larkbox
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
