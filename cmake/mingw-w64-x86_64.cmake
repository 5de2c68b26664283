# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix):
#
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The posix flavour of the compiler is the one with std::thread and std::mutex. Every
# program is linked statically (libgcc, libstdc++, winpthread), so a .exe needs only
# the DLLs that come with Windows. Tests run under Wine through
# CMAKE_CROSSCOMPILING_EMULATOR, which tests/wine/CMakeLists.txt sets.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LARKBOX_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LARKBOX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LARKBOX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${LARKBOX_MINGW_PREFIX}-windres)

# Headers and libraries of the target come from the mingw-w64 sysroot only; programs
# (openssl, cmake -P steps) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${LARKBOX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# The mingw zlib package has an import library too; FindZLIB takes the static one.
set(ZLIB_USE_STATIC_LIBS ON)
