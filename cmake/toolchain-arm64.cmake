# Cross-compiles for arm64 Linux with Debian's cross toolchain (crossbuild-essential-arm64) against
# the arm64 libraries that multiarch installs beside the host's; qemu runs what it builds.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# A guest address space of 2^39 bytes (-R): ASan for arm64 takes its shadow layout from where the
# stack is, which qemu puts low (a 39-bit layout), while qemu otherwise hands out other mappings
# high up near the host's own (47-bit addresses) that this layout has no shadow for. Mesa's
# llvmpipe copies its compiled shaders into such a mapping, and ASan's check of that memcpy read
# shadow that is not there: every render and screenshot test died inside Mesa.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -R 0x8000000000)
# The sanitizers' runtimes come with the cross compiler, outside multiarch's library folder (whose
# C library must not be mixed with that folder's): link them in.
if(RACE_SANITIZE)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libasan -static-libubsan")
endif()
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")

# Multiarch: headers are shared under /usr/include, libraries live in /usr/lib/aarch64-linux-gnu.
# Programs (javac, python3) are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Debian's arm64 JVM (openjdk-17-jre-headless:arm64, beside the host's) for the bridge and the tests
# that start it; the JNI headers are the host's, which are the same for both.
set(arm64_jvm /usr/lib/jvm/java-17-openjdk-arm64/lib/server/libjvm.so)
if(EXISTS ${arm64_jvm})
  set(JAVA_JVM_LIBRARY ${arm64_jvm} CACHE FILEPATH "The arm64 JVM library" FORCE)
endif()
