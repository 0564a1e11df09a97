# The four numbers of a Windows version block, taken from the installer's release name.

# file_version_numbers(<out> <version>): "v1.4.2" gives 1.4.2.0 and "v2" 2.0.0.0; what follows
# the numbers ("v1.4.2-rc.1") is left out. A development build (a name that does not begin with
# v followed by a number) and a number above 65535, which no field can hold, give 0.0.0.0.
function(file_version_numbers out version)
  set(numbers 0 0 0 0)
  if(version MATCHES "^v([0-9]+)(\\.([0-9]+))?(\\.([0-9]+))?(\\.([0-9]+))?")
    set(numbers)
    foreach(group 1 3 5 7)
      if("${CMAKE_MATCH_${group}}" STREQUAL "")
        list(APPEND numbers 0)
      else()
        list(APPEND numbers "${CMAKE_MATCH_${group}}")
      endif()
    endforeach()
    foreach(n IN LISTS numbers)
      string(LENGTH "${n}" digits)
      if(digits GREATER 5 OR n GREATER 65535)
        set(numbers 0 0 0 0)
        break()
      endif()
    endforeach()
    # Leading zeros say nothing in a number.
    list(TRANSFORM numbers REPLACE "^0+([0-9])" "\\1")
  endif()
  list(JOIN numbers "." dotted)
  set(${out} "${dotted}" PARENT_SCOPE)
endfunction()
