# One implementation of the float and double transcendental functions on every processor and C
# library: musl's math, from Debian's musl source package, compiled here without fused multiply-add.
# glibc's float acosf, asinf, atan2f, atanf and tanf give other last bits on arm64 than on x86-64,
# glibc picks FMA paths on some x86-64 processors, and a phone's or a browser's C library is another
# again; with this one set a seed gives the same race everywhere.
#
# The objects go into every executable (race_link_portable_math), whose definitions then serve our
# code and, through the dynamic linker's symbol lookup, the shared libraries it loads (Debian's
# Bullet). Functions that are exact by IEEE 754 (sqrt, floor, fmod, ...) stay the C library's.
#
# The source is unpacked once into build/sources (tools/debian-source.sh, through apt) and shared
# by every build of the tree; RACE_MUSL_SOURCE_DIR points elsewhere (a wasm build, say).
set(RACE_MUSL_VERSION 1.2.3-1 CACHE STRING "Version of Debian's musl source package for the portable math")
set(RACE_MUSL_SOURCE_DIR ${PROJECT_SOURCE_DIR}/build/sources/musl CACHE PATH
  "Where tools/debian-source.sh unpacks Debian's musl source package")

# The public functions; each is src/math/NAME.c in musl's tree (erf.c holds erfc too).
set(RACE_PORTABLE_MATH_FUNCTIONS
  acos acosh asin asinh atan atan2 atanh cbrt cos cosh erf exp exp10 exp2 expm1 hypot
  log log10 log1p log2 pow sin sincos sinh tan tanh)
# The helpers they call (argument reduction, kernels, tables, error results).
set(portable_math_helpers
  __cos __cosdf __expo2 __expo2f __rem_pio2 __rem_pio2_large __rem_pio2f __sin __sindf __tan __tandf
  __math_divzero __math_divzerof __math_invalid __math_invalidf __math_oflow __math_oflowf
  __math_uflow __math_uflowf __math_xflow __math_xflowf
  exp_data exp2f_data log_data log2_data log2f_data logf_data pow_data powf_data)

execute_process(
  COMMAND bash ${PROJECT_SOURCE_DIR}/tools/debian-source.sh musl ${RACE_MUSL_VERSION} ${RACE_MUSL_SOURCE_DIR}
  RESULT_VARIABLE fetch_result)
if(NOT fetch_result EQUAL 0)
  message(FATAL_ERROR "portable math: could not unpack Debian's musl ${RACE_MUSL_VERSION} into ${RACE_MUSL_SOURCE_DIR}")
endif()

set(musl_math ${RACE_MUSL_SOURCE_DIR}/src/src/math)
set(portable_math_sources)
foreach(name IN LISTS RACE_PORTABLE_MATH_FUNCTIONS)
  list(APPEND portable_math_sources ${musl_math}/${name}.c ${musl_math}/${name}f.c)
endforeach()
foreach(name IN LISTS portable_math_helpers)
  list(APPEND portable_math_sources ${musl_math}/${name}.c)
endforeach()
foreach(source IN LISTS portable_math_sources)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "portable math: ${source} is missing from musl ${RACE_MUSL_VERSION}")
  endif()
endforeach()

add_library(portable_math OBJECT ${portable_math_sources})
# Third-party sources with file-local names of their own: never batched (cmake/FastBuild.cmake).
set_target_properties(portable_math PROPERTIES UNITY_BUILD OFF)
target_include_directories(portable_math PRIVATE
  ${RACE_MUSL_SOURCE_DIR}/src/src/internal ${RACE_MUSL_SOURCE_DIR}/src/arch/generic)
# musl's own flags for its math (C99, exact rounding-mode semantics, no excess precision), no
# contraction, and no builtin for the functions defined here, so that the compiler neither folds
# nor rewrites their calls inside the set. Always optimised, so that the debug build runs the same
# code at the same speed; third-party code, so no warnings and no sanitizers.
set(no_builtins)
foreach(name IN LISTS RACE_PORTABLE_MATH_FUNCTIONS)
  list(APPEND no_builtins -fno-builtin-${name} -fno-builtin-${name}f)
endforeach()
target_compile_options(portable_math PRIVATE
  -O2 -frounding-math -fexcess-precision=standard -ffp-contract=off ${no_builtins}
  -include ${CMAKE_CURRENT_LIST_DIR}/portable_math/musl_compat.h -w -fno-sanitize=all)
set_target_properties(portable_math PROPERTIES COMPILE_WARNING_AS_ERROR OFF C_STANDARD 99)

set(portable_math_exports)
foreach(name IN LISTS RACE_PORTABLE_MATH_FUNCTIONS)
  list(APPEND portable_math_exports "LINKER:--export-dynamic-symbol=${name},--export-dynamic-symbol=${name}f")
endforeach()

# Links the portable math into every executable defined in DIR and the folders below it.
function(race_link_portable_math dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_libraries(${target} PRIVATE portable_math)
      # In the dynamic symbol table, so that libraries the program loads later (Mesa's drivers, the
      # JVM) bind to them too, not only those it links, which the linker sees.
      if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        target_link_options(${target} PRIVATE ${portable_math_exports})
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    race_link_portable_math(${subdir})
  endforeach()
endfunction()
