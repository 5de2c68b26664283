# cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=symbol -DHEADER=include/path.h -P embed_bytes.cmake
# Writes a C++ source that defines larkbox::<NAME>, a span over the bytes of INPUT.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Twenty bytes a line keeps the generated file readable (CMake's regex has no {n}).
string(REPEAT "0x[0-9a-f][0-9a-f]," 20 line_pattern)
string(REGEX REPLACE "(${line_pattern})" "\\1\n    " bytes "${bytes}")
get_filename_component(input_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
"// Generated at build time from ${input_name} (${size} bytes); edits are overwritten.
#include \"${HEADER}\"

namespace larkbox {
namespace {

constexpr unsigned char kBytes[${size}] = {
    ${bytes}
};

}  // namespace

constinit const std::span<const unsigned char> ${NAME}{kBytes};

}  // namespace larkbox
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
