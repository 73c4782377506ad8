# Holds the game to the outside services' interfaces: no file below game/ includes a header of
# the local services (engine/services/*.h) but those the game may read. It may include the
# interfaces (sdk/), the tasks they answer with, the build's ids, and the settings file's reader
# (the content check reads services.json as content). Each include that breaks this is named with
# its file; any one fails the check.
#
#   cmake -DGAME_DIR=<folder> -P tests/game/local_service_includes.cmake

cmake_policy(VERSION 3.25)
if(NOT DEFINED GAME_DIR)
  message(FATAL_ERROR "GAME_DIR names the folder to check")
endif()
get_filename_component(GAME_DIR "${GAME_DIR}" ABSOLUTE)
set(_allowed "^engine/services/(sdk/[^/]+|task\\.h|build_settings\\.h|settings\\.h)$")
file(GLOB_RECURSE _files "${GAME_DIR}/*.h" "${GAME_DIR}/*.cpp" "${GAME_DIR}/*.inc")
set(_problems 0)
foreach(_file IN LISTS _files)
  file(STRINGS "${_file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]engine/services/")
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" _header "${_line}")
    if(NOT _header MATCHES "${_allowed}")
      file(RELATIVE_PATH _name "${GAME_DIR}" "${_file}")
      message(SEND_ERROR "game/${_name}: includes ${_header}, a local service; the game reaches the services through engine/services/sdk/")
      math(EXPR _problems "${_problems} + 1")
    endif()
  endforeach()
endforeach()
if(_problems EQUAL 0)
  list(LENGTH _files _count)
  message(STATUS "${_count} files of the game include no local service")
endif()
