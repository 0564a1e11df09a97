# Which code host addresses a build accepts; run as `cmake -P` (see tests/CMakeLists.txt).
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/ServiceAddress.cmake")

# Each case: the address, then "ok" or "refused".
set(cases
  "https://github.com" ok
  "https://api.github.com" ok
  "HTTPS://Example.com:8443/base" ok
  "https://127.0.0.1.example.com" ok
  "http://127.0.0.1:47381" ok
  "http://127.0.0.1:47381/api" ok
  "http://127.255.0.9" ok
  "http://127.0.0.0" ok
  "HTTP://LocalHost:8080" ok
  "http://localhost" ok
  "http://[::1]:47381/api" ok
  "http://[0:0:0:0:0:0:0:1]" ok
  "http://github.com" refused
  "http://example.com:80/127.0.0.1" refused
  "http://127.0.0.1.example.com" refused
  "http://127.0.0.1.example.com:47381" refused
  "http://localhost.example.com" refused
  "http://localhost.:80" refused
  "http://127.0.0.1@example.com" refused
  "http://user@127.0.0.1" refused
  "http://example.com#@127.0.0.1" refused
  "http://example.com?127.0.0.1" refused
  "http://127.0.0.256" refused
  "http://127.0.0.01" refused
  "http://0177.0.0.1" refused
  "http://127.1" refused
  "http://128.0.0.1" refused
  "http://10.0.0.1" refused
  "http://0.0.0.0" refused
  "http://[::2]" refused
  "http://[::ffff:127.0.0.1]" refused
  "http://[::1].example.com" refused
  "http://127.0.0.1:" refused
  "http://127.0.0.1:port" refused
  "http://127.0.0.1\\.example.com" refused
  "http://" refused
  "https://" refused
  "ftp://127.0.0.1" refused
  "file:///srv/archives" refused
  "github.com" refused
  "" refused
)

set(failures 0)
list(LENGTH cases count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET cases ${i} address)
  list(GET cases ${j} expected)
  service_address_problem(problem "${address}")
  if(problem)
    set(got refused)
  else()
    set(got ok)
  endif()
  if(NOT got STREQUAL expected)
    message(SEND_ERROR "'${address}': expected ${expected}, got ${got} (${problem})")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of the addresses were judged wrongly")
endif()
