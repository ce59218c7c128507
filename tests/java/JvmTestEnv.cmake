# Environment for test processes that run the embedded JVM. The JVM handles SIGSEGV (and SIGBUS,
# SIGFPE) itself for null checks and safepoints, so the sanitizer must leave those signals to it.
# The leak checker cannot read the thread-local storage of JVM threads (their guard pages stop
# it), so it skips TLS and knows the JVM's own memory.
set(RACE_JVM_TEST_ENV
  "ASAN_OPTIONS=detect_leaks=${RACE_DETECT_LEAKS}:abort_on_error=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:allow_user_segv_handler=1"
  "LSAN_OPTIONS=use_tls=0:suppressions=${CMAKE_CURRENT_LIST_DIR}/jvm-lsan.supp:print_suppressions=0")
