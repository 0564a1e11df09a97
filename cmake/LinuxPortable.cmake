# The portable Linux build (preset linux-portable): every library but glibc's is linked
# statically, from the prefix that scripts/linux-deps.sh builds, Debian's static OpenSSL and
# zlib, and libstdc++ and libgcc, so the executable starts on other distributions.

include("${CMAKE_CURRENT_LIST_DIR}/DepsPrefix.cmake")
recomp_deps_prefix(RECOMP_LINUX_DEPS linux-deps "static libraries of the portable build")

# The prefix comes before the system's folders, where the shared libraries are.
list(PREPEND CMAKE_PREFIX_PATH "${RECOMP_LINUX_DEPS}")
set(ZLIB_USE_STATIC_LIBS ON)
set(OPENSSL_USE_STATIC_LIBS ON)
add_link_options(-static-libstdc++ -static-libgcc)

# Debian 12's static libstdc++ takes std::random_device's seeds from arc4random, which glibc
# has only since 2.36 (Ubuntu 22.04 has 2.35); its calls go to a stand-in over getrandom
# instead, so the newest glibc the executable needs is libgcc's unwinder's 2.35. An object
# library: every executable gets the stand-in as an object of its own, wherever libstdc++
# comes on its link line.
add_library(recomp_arc4random OBJECT "${PROJECT_SOURCE_DIR}/src/sys/portable/arc4random.c")
add_link_options(-Wl,--wrap=arc4random)
link_libraries(recomp_arc4random)

find_package(nlohmann_json 3 REQUIRED)  # header-only

# fmt in header-only mode: Debian ships no static libfmt.
find_path(RECOMP_FMT_INCLUDE_DIR fmt/format.h REQUIRED)
add_library(fmt::fmt INTERFACE IMPORTED)
set_target_properties(fmt::fmt PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${RECOMP_FMT_INCLUDE_DIR}"
  INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)

find_package(ZLIB REQUIRED)
find_package(Freetype REQUIRED)  # FindFreetype leaves out the zlib it was built with
set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)

# The tests' loopback HTTP and https servers: cpp-httplib's whole single header from the
# prefix, with its TLS through the same static OpenSSL.
find_package(OpenSSL 3 REQUIRED)
find_path(RECOMP_HTTPLIB_INCLUDE_DIR httplib.h PATHS "${RECOMP_LINUX_DEPS}/include" NO_DEFAULT_PATH
          REQUIRED)
add_library(httplib::httplib INTERFACE IMPORTED)
set_target_properties(httplib::httplib PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${RECOMP_HTTPLIB_INCLUDE_DIR}"
  INTERFACE_COMPILE_DEFINITIONS CPPHTTPLIB_OPENSSL_SUPPORT
  INTERFACE_LINK_LIBRARIES "OpenSSL::SSL;OpenSSL::Crypto;Threads::Threads")
