# The version block's numbers of a release name; run as `cmake -P` (see tests/CMakeLists.txt).
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/FileVersion.cmake")

# Each case: the release name, then the numbers.
set(cases
  "v1.4.2" "1.4.2.0"
  "v0.2.0" "0.2.0.0"
  "v0.0.1-test" "0.0.1.0"
  "v1.2.0-rc.1+build_7" "1.2.0.0"
  "v2" "2.0.0.0"
  "v3.1" "3.1.0.0"
  "v1.2.3.4" "1.2.3.4"
  "v1.2.3.4.5" "1.2.3.4"
  "v007.01" "7.1.0.0"
  "v65535.0.0" "65535.0.0.0"
  "v65536.0.0" "0.0.0.0"
  "v1.99999999999" "0.0.0.0"
  "dev" "0.0.0.0"
  "1.4.2" "0.0.0.0"
  "vnext" "0.0.0.0"
  "" "0.0.0.0"
)
set(failed 0)
list(LENGTH cases count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET cases ${i} version)
  list(GET cases ${j} want)
  file_version_numbers(got "${version}")
  if(NOT got STREQUAL want)
    message(SEND_ERROR "'${version}': ${got}, want ${want}")
    math(EXPR failed "${failed} + 1")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed} case(s) failed")
endif()
