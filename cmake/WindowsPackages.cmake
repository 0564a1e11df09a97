# Package lookups that differ in the Windows build, whose libraries are the static ones that
# scripts/windows-deps.sh cross-builds (see cmake/toolchain-mingw64.cmake).

# Static zlib (the toolchain file names libz.a). libzip's package config and the static
# FreeType need it but do not find it themselves.
find_package(ZLIB REQUIRED)

# fmt and nlohmann-json are copies of their include folders: fmt in header-only mode.
find_path(RECOMP_FMT_INCLUDE_DIR fmt/format.h REQUIRED)
add_library(fmt::fmt INTERFACE IMPORTED)
set_target_properties(fmt::fmt PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${RECOMP_FMT_INCLUDE_DIR}"
  INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)

find_path(RECOMP_JSON_INCLUDE_DIR nlohmann/json.hpp REQUIRED)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${RECOMP_JSON_INCLUDE_DIR}")

# CMake's FindFreetype gives the static library without the zlib it was built with.
find_package(Freetype REQUIRED)
set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)

# The tests' loopback HTTP server: cpp-httplib's single header (Winsock underneath).
find_path(RECOMP_HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
add_library(httplib::httplib INTERFACE IMPORTED)
set_target_properties(httplib::httplib PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${RECOMP_HTTPLIB_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES ws2_32)
