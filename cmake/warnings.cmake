# Warnings are errors for our own code; third-party headers come in as system includes.
function(trinkit_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Werror
    -Wshadow=local -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough
    -Wno-missing-field-initializers
    # g++ 12 reports false positives inside the JSON library's iterators at -O2.
    -Wno-maybe-uninitialized)
endfunction()
