# Warnings are errors for everything we build.
add_compile_options(-Wall -Wextra -Werror -Wshadow -Wformat=2
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
