# HALVET_SANITIZE=ON builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report stops the process.
option(HALVET_SANITIZE "Build with ASan and UBSan" OFF)
if(HALVET_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()
