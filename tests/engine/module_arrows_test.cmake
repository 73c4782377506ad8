# The module check (engine/check_modules.cmake) on a small tree with every kind of broken arrow
# (tests/data/module_arrows): it fails, names each broken include with its file and line, and lets
# the allowed ones pass (a generated file among them: draw_settings.inc is in no source folder).
# Operating system headers: the platform module includes them, the core, the game and the app
# may not (one deliberate include in each).
#   cmake -DCHECK=<check_modules.cmake> -DFIXTURE=<tree> -P module_arrows_test.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DENGINE_DIR=${FIXTURE} -P ${CHECK}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0)
  message(FATAL_ERROR "The check passed a tree with broken arrows:\n${out}")
endif()
set(expected
  "break 10 rule(s)"
  "engine/modules.cmake: audio uses mixer, which is not a module listed above it"
  "engine/core/base.h:5: includes \"engine/ui/panel.h\": core may not use ui (it may use nothing)"
  "engine/render/draw.cpp:6: includes \"engine/core/hidden.h\": the header is private to core"
  "engine/render/draw.cpp:7: includes \"draw.h\": engine files include engine headers as"
  "engine/render/draw.cpp:8: includes \"game/core/data/game_data.h\": the engine includes nothing of game/"
  "engine/stray/loose.cpp: not in a module folder"
  "engine/ui/panel.h:5: includes \"engine/scene/scene_manager.h\": scene is not a module"
  "engine/core/base.h:6: includes <unistd.h>: an operating system's header, which only a SYSTEM module"
  "game/level.cpp:3: includes <csignal>: an operating system's header"
  "app/main.cpp:2: includes <netinet/in.h>: an operating system's header")
foreach(line IN LISTS expected)
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The check did not say: ${line}\nIt said:\n${out}")
  endif()
endforeach()
