# Two things make a clean build take a fraction of its former time:
#
# - Batches (unity build): each target compiles its sources in batches of up to eight, one
#   translation unit each, so that the headers every source reads (the engine's, the JSON
#   library's, GoogleTest's) and the templates they instantiate are compiled once per batch, not
#   once per source. Names at file scope, in an anonymous namespace too, must therefore be unique
#   within their folder; a clash stops the build with a redefinition or an ambiguous call.
# - Precompiled headers: the standard and third-party headers are parsed once per build. Each set
#   is built by one small host target and reused by every target of its kind; that works because
#   all targets of a build share their compile options, except that libraries are compiled
#   position-independent (-fPIC) and executables as position-independent executables (-fPIE).
#   Our own headers stay out, so that an edit of one recompiles only the sources that include it.
option(RACE_UNITY "Compile each target's sources in batches (unity build)" ON)
option(RACE_PCH "Precompile the heavy standard and third-party headers" ON)

if(RACE_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8 CACHE STRING "Sources per batch; 0 batches a whole target (checks that no names clash)")
  # GCC takes a source's anonymous-namespace types for a header's once batched.
  add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
endif()

set(RACE_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)
set(race_pch_common glm::glm nlohmann_json::nlohmann_json)
# The sets (cmake/pch/<Kind>.h) and the libraries whose include folders they need.
set(race_pch_Engine_libs ${race_pch_common})
set(race_pch_Physics_libs ${race_pch_common} PkgConfig::BULLET)
set(race_pch_Tests_libs ${race_pch_common} GTest::gtest)
set(race_pch_Bench_libs ${race_pch_common} benchmark::benchmark)
set(race_pch_executable_kinds Tests Bench)

if(RACE_PCH)
  file(WRITE ${CMAKE_BINARY_DIR}/pch_host.cpp "// The host of a precompiled header.\n")
  foreach(kind Engine Physics Tests Bench)
    add_library(race_pch_${kind} OBJECT ${CMAKE_BINARY_DIR}/pch_host.cpp)
    target_link_libraries(race_pch_${kind} PRIVATE ${race_pch_${kind}_libs})
    target_precompile_headers(race_pch_${kind} PRIVATE ${RACE_PCH_DIR}/${kind}.h)
    if(kind IN_LIST race_pch_executable_kinds)
      set_target_properties(race_pch_${kind} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      target_compile_options(race_pch_${kind} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    endif()
  endforeach()
endif()

# race_precompiled(TARGET KIND): TARGET's sources start from the precompiled set KIND (Engine or
# Physics for libraries, Tests or Bench for executables).
function(race_precompiled target kind)
  if(RACE_PCH)
    target_precompile_headers(${target} REUSE_FROM race_pch_${kind})
  endif()
endfunction()
