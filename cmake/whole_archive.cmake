# Types and script commands describe themselves from static initialisers, so a program that uses
# one of our libraries links the archive whole. `trinkit_whole_archive(lib)` makes `lib_whole`, an
# interface library to link against instead of `lib`. It also names `lib` as a build dependency:
# the link rule needs the archive file, and that must not rest on how a CMake version reads the
# generator expression.
function(trinkit_whole_archive lib)
  add_library(${lib}_whole INTERFACE)
  target_link_libraries(${lib}_whole INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  add_dependencies(${lib}_whole ${lib})
endfunction()
