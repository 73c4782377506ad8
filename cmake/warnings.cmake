# Warnings for our own code; third-party headers come in as system includes. TRINKIT_WERROR makes
# them errors: scripts/test (and so CI) builds with it, while a player's or a packager's build does
# not stop on a warning that another compiler version invents. The project builds warning-free
# with g++ and with clang (the compiler of Android's and the web's toolchains); each gets the
# options it knows.
option(TRINKIT_WERROR "Treat compiler warnings as errors" OFF)

function(trinkit_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic
    -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough
    -Wno-missing-field-initializers)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE
      -Wshadow=local
      # g++ 12 reports false positives inside the JSON library's iterators at -O2.
      -Wno-maybe-uninitialized)
    # g++ 12 at -O3 reports a false -Wrestrict inside the standard library for every
    # `"text" + std::string(...)` (the prepend of a short literal), an idiom all over this code.
    if(CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12 AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
  elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Wshadow)
  endif()
  if(TRINKIT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
