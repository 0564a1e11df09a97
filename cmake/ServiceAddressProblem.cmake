# Asks the build's service-address rule about one address from outside a build, as the release
# script does before it builds anything:
#   cmake -DADDRESS=<address> -P cmake/ServiceAddressProblem.cmake
# prints why a build must not talk to <address>, or nothing when it may.
include("${CMAKE_CURRENT_LIST_DIR}/ServiceAddress.cmake")
service_address_problem(problem "${ADDRESS}")
# message() writes to standard error and marks its text; the verdict is for the caller to read.
execute_process(COMMAND "${CMAKE_COMMAND}" -E echo_append "${problem}")
