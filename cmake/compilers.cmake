# What a compiler needs beyond the standard options to build this code. The project builds with
# g++ (12) and clang (14 here; Android's and the web's toolchains are clang as well).

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 15)
  # clang 14 crashes at -O2 while it splits a coroutine whose two branches each end in an await
  # (SceneTransition::PlayState: `if (wait) co_await *wait; else co_await NextFrame();`): the
  # optimiser hoists what both branches' awaits begin with out of the branches, and the coroutine
  # pass cannot split what is left. Without that hoisting it builds. Seen with clang 14; a later
  # version gets the option once it is seen to need it.
  add_compile_options("SHELL:-mllvm -simplifycfg-hoist-common=false")
endif()

# The undefined-behaviour checks to leave out, for the sanitizer and the fuzz builds.
# clang's -fsanitize=function (part of "undefined"; g++ has no such check) marks each function
# with its type, and clang 14 writes that mark into the resume and destroy parts of a coroutine
# that sits in a section of its own (an inline, template or lambda coroutine: every routine in a
# header) as a distance to the coroutine itself, which the assembler cannot write ("Cannot
# represent a difference across sections"). The check is left out only where a compiler fails on
# such a coroutine; every other check stays.
set(TRINKIT_SANITIZE_EXCLUDED)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (TRINKIT_SANITIZE OR TRINKIT_FUZZ))
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "-std=c++20 -fsanitize=function")
  set(CMAKE_REQUIRED_QUIET ON)
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  check_cxx_source_compiles([[
    #include <coroutine>
    struct Task {
      struct promise_type {
        Task get_return_object() { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
      };
    };
    inline Task Wait() { co_await std::suspend_always{}; }
    void Start() { Wait(); }
  ]] TRINKIT_COROUTINES_TAKE_SANITIZE_FUNCTION)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_QUIET)
  unset(CMAKE_TRY_COMPILE_TARGET_TYPE)
  if(NOT TRINKIT_COROUTINES_TAKE_SANITIZE_FUNCTION)
    set(TRINKIT_SANITIZE_EXCLUDED -fno-sanitize=function)
  endif()
endif()
