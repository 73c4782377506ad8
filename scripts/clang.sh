# The CMake options of a build with clang, for the scripts that make one (scripts/test,
# scripts/fuzz):   source scripts/clang.sh; scripts/build DIR "${clang_options[@]}" ...
# Debian's clang builds against g++'s standard library and links with the system's linker, so it
# needs nothing beyond the packages of scripts/setup-deps.
clang_options=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
