# recomp_deps_prefix(<variable> <kind> <description>): the prefix of static libraries that
# scripts/<kind>.sh builds. Unless the variable names one, it is the cache's `current` link,
# which that script keeps pointing at the last complete prefix; the link is resolved, since the
# libraries' CMake files hold their real (keyed) path.
function(recomp_deps_prefix variable kind description)
  set(prefix "${${variable}}")
  if(NOT prefix)
    if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
      set(cache "$ENV{XDG_CACHE_HOME}")
    else()
      set(cache "$ENV{HOME}/.cache")
    endif()
    set(prefix "${cache}/recomp-installer/${kind}/current")
  endif()
  file(REAL_PATH "${prefix}" prefix)
  set(${variable} "${prefix}" CACHE PATH "${description} (scripts/${kind}.sh)")
  if(NOT EXISTS "${prefix}/.complete")
    message(FATAL_ERROR "No ${description} at ${prefix}: run scripts/${kind}.sh")
  endif()
  set(${variable} "${prefix}" PARENT_SCOPE)
endfunction()
