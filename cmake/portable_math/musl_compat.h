/* Lets musl's math sources compile against the build's own C headers (glibc's, or a wasm
   toolchain's). Force-included before each source. */
#define _GNU_SOURCE
#include <math.h>

/* musl's internal headers give these two attributes. */
#ifndef hidden
#define hidden __attribute__((__visibility__("hidden")))
#endif
#ifndef weak_alias
#define weak_alias(old, new) extern __typeof(old) new __attribute__((__weak__, __alias__(#old)))
#endif

/* glibc's <math.h> declares __sin, __cos and __tan as its own names for sin, cos and tan; musl uses
   those names for its kernels, which take other arguments. The header is in, so renaming them from
   here on touches only musl's declarations and definitions. */
#ifdef __GLIBC__
#define __sin musl_kernel_sin
#define __cos musl_kernel_cos
#define __tan musl_kernel_tan
#define __sinl musl_kernel_sinl
#define __cosl musl_kernel_cosl
#define __tanl musl_kernel_tanl
#endif
