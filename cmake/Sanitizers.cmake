# HALVET_SANITIZE=ON builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report stops the process.
# HALVET_TSAN=ON builds everything with ThreadSanitizer instead, for the
# concurrency suite (scripts/tsan.sh). The two cannot share a process.
option(HALVET_SANITIZE "Build with ASan and UBSan" OFF)
option(HALVET_TSAN "Build with ThreadSanitizer" OFF)
if(HALVET_SANITIZE AND HALVET_TSAN)
  message(FATAL_ERROR "HALVET_SANITIZE and HALVET_TSAN exclude each other: pick one")
endif()
if(HALVET_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()
# What a shared library is linked with so that a name it leaves unresolved
# fails its link. Clang links a sanitizer's runtime into programs only, so a
# sanitized shared library refers to runtime names that only the program
# defines: there the check is left to the programs' links.
set(HALVET_NO_UNDEFINED -Wl,--no-undefined)
if((HALVET_SANITIZE OR HALVET_TSAN) AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(HALVET_NO_UNDEFINED "")
endif()
if(HALVET_TSAN)
  # Every library that loads into a test process (provider, stand-ins,
  # plugins, object manager) is instrumented, so a race between any two of
  # them is seen.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=thread)
endif()
