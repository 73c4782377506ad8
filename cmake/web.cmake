# The web build (Emscripten; scripts/web configures it, docs/web.md): the libraries come from the
# prefix that scripts/web builds from Debian's sources, every object is compiled for threads
# (-pthread: the events writer and the services' worker are threads), and the program is a page
# whose content, font and shell are packed with it.

set(TRINKIT_WEB_PREFIX "" CACHE PATH "Where scripts/web installed the libraries built for the web")
if(TRINKIT_WEB_PREFIX)
  list(PREPEND CMAKE_PREFIX_PATH "${TRINKIT_WEB_PREFIX}")
  list(PREPEND CMAKE_FIND_ROOT_PATH "${TRINKIT_WEB_PREFIX}")
endif()
set(THREADS_PREFER_PTHREAD_FLAG ON)
add_compile_options(-pthread -fexceptions -mtail-call)
add_link_options(-pthread -fexceptions -mtail-call)
# libc++ 14 has coroutines only as <experimental/coroutine>; the folder's <coroutine> names them in
# std, for this build alone, and its <charconv> reads floating-point numbers.
# clang 14 finds the traits through their experimental name and says it will stop doing so;
# clang 15 and later come with a libc++ of its own <coroutine>.
include_directories(BEFORE SYSTEM "${CMAKE_CURRENT_LIST_DIR}/../engine/platform/web/include")
add_compile_options(-Wno-deprecated-experimental-coroutine)

# The libraries' static builds name their targets "-static"; the project links the plain names.
macro(trinkit_web_library package target)
  find_package(${package} REQUIRED)
  if(NOT TARGET ${target} AND TARGET ${target}-static)
    add_library(${target} INTERFACE IMPORTED)
    target_link_libraries(${target} INTERFACE ${target}-static)
  endif()
endmacro()
trinkit_web_library(SDL2 SDL2::SDL2)
# SDL2_image decodes PNG and JPEG with its own stb_image here, but its package file asks for
# libpng and libjpeg all the same: nothing stands behind those names.
foreach(_unused PNG::PNG JPEG::JPEG)
  if(NOT TARGET ${_unused})
    add_library(${_unused} INTERFACE IMPORTED)
  endif()
endforeach()
trinkit_web_library(SDL2_image SDL2_image::SDL2_image)
trinkit_web_library(SDL2_ttf SDL2_ttf::SDL2_ttf)
trinkit_web_library(SDL2_mixer SDL2_mixer::SDL2_mixer)

# pkg-config (libvorbisfile, engine/CMakeLists.txt) reads the prefix's static libraries: --static
# links what they need in turn (libvorbis, libogg).
find_package(PkgConfig REQUIRED)
set(PKG_CONFIG_ARGN --static)

set(TRINKIT_WEB_DIR "${CMAKE_CURRENT_LIST_DIR}/../engine/platform/web")
set(TRINKIT_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH "The font packed with the page")

# The page: trinkit.html with its .js, .wasm, .worker.js and .data (content and font, at the paths
# the desktop reads them from: /content, and the font where Debian installs it).
function(trinkit_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  target_link_options(${target} PRIVATE
    "SHELL:--shell-file ${TRINKIT_WEB_DIR}/shell.html"
    "SHELL:--pre-js ${TRINKIT_WEB_DIR}/pre.js"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
    # The level scripts of the desktop's tests, for ?script=chapter1/level_1_win.txt and the like.
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/tests/data/chapter1@/content/scripts/chapter1"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/tests/data/chapter2@/content/scripts/chapter2"
    "SHELL:--preload-file ${TRINKIT_WEB_FONT}@${TRINKIT_WEB_FONT}"
    "SHELL:--exclude-file *.md"
    -lidbfs.js
    -sFETCH=1
    -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
    -sPTHREAD_POOL_SIZE=8
    -sENVIRONMENT=web,worker
    -sMINIFY_HTML=0
    "SHELL:-sEXPORTED_RUNTIME_METHODS=['FS','ENV']"
    # SDL2's audio calls these from its JavaScript; Emscripten's own SDL2 port asks for them too.
    # (read from a file: a dollar sign does not pass through the build's make and shell intact).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${TRINKIT_WEB_DIR}/library_funcs.json")
  # A development build offers the events database for download.
  if(TRINKIT_DEVELOPMENT_BUILD)
    target_link_options(${target} PRIVATE "SHELL:--pre-js ${TRINKIT_WEB_DIR}/dev_events.js")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
               "${TRINKIT_WEB_DIR}/shell.html" "${TRINKIT_WEB_DIR}/pre.js" "${TRINKIT_WEB_DIR}/dev_events.js"
               "${PROJECT_SOURCE_DIR}/tests/data/chapter1" "${PROJECT_SOURCE_DIR}/tests/data/chapter2")
endfunction()

# CMake's Emscripten platform does not say how to link a library whole; wasm-ld does it as GNU ld.
foreach(_lang C CXX)
  set(CMAKE_${_lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
  set(CMAKE_${_lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
endforeach()
