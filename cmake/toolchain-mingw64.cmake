# The Windows build: x86-64 Windows with Debian's mingw-w64 GCC (POSIX thread model), against
# the static libraries that scripts/windows-deps.sh cross-builds. Executables run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_triplet}-windres)

# One self-contained .exe: without these it needs libstdc++, libgcc and winpthread DLLs beside
# it (and under Wine exits with code 53 and no message when they are missing).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The prefix of the cross-built libraries; scripts/windows-deps.sh prints it and keeps
# `current` pointing at the last one it completed.
include("${CMAKE_CURRENT_LIST_DIR}/DepsPrefix.cmake")
recomp_deps_prefix(RECOMP_WINDOWS_DEPS windows-deps "cross-built Windows libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RECOMP_WINDOWS_DEPS)

# Only the target's own folders: the build host's /usr/include would shadow mingw's headers.
set(CMAKE_FIND_ROOT_PATH "${RECOMP_WINDOWS_DEPS}" /usr/${_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "${RECOMP_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# CMake's zlib lookup would take the import library libz.dll.a (and so need zlib1.dll).
set(ZLIB_LIBRARY "/usr/${_triplet}/lib/libz.a" CACHE FILEPATH "Static zlib of mingw-w64")
set(ZLIB_INCLUDE_DIR "/usr/${_triplet}/include" CACHE PATH "Headers of zlib for mingw-w64")

# Tests and other built programs run under Wine, in a prefix of this build folder.
get_filename_component(_scripts "${CMAKE_CURRENT_LIST_DIR}/../scripts" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${_scripts}/wine-run.sh;${CMAKE_BINARY_DIR}/wine")
