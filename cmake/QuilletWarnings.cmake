# Warnings that every target of the project compiles with.
add_library(quillet_warnings INTERFACE)
target_compile_options(quillet_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align
  -Wimplicit-fallthrough
  $<$<BOOL:${QUILLET_WERROR}>:-Werror>)
