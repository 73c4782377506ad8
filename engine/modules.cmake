# The engine's modules from the bottom up, and the modules that each one's files include. A module
# names only modules listed above it, so the arrows cannot form a cycle; it may also include what
# those modules use in turn. engine/README.md says what each module holds. check_modules.cmake
# holds every include below engine/ to this table, when the build is configured and as the test
# engine_module_arrows.
#
#   engine_module(NAME [USES MODULE...] [ON_TOP] [SYSTEM] [PRIVATE HEADER...])
#
# ON_TOP: the module may include every module listed above it. SYSTEM: the module may include the
# operating system's headers, which no other module, nor the game or the app, includes. PRIVATE:
# headers that only the module's own files include.

# The operating system's edge below everything: its headers declare what the engine asks of the
# system, and each system's implementations sit in a folder of their own (engine/CMakeLists.txt
# builds those of the system it builds for).
engine_module(platform  SYSTEM)
engine_module(core      USES platform                       PRIVATE routine_scheduler.h)
engine_module(content   USES core)
engine_module(store     USES core)
engine_module(device    USES core)
engine_module(scene     USES core content)
engine_module(physics   USES core                           PRIVATE physics2d_system.h triangulate.h)
engine_module(input     USES core device)
engine_module(audio     USES core content)
engine_module(render    USES core content device input      PRIVATE atlas.h render_context.h sdl_painter.h sprite_raster.h)
engine_module(tween     USES core render)
engine_module(animation USES core render tween)
engine_module(ui        USES core device input render tween animation)
engine_module(services  USES core content device store render input)
# The composition root: the engine that owns every system and runs the frame.
engine_module(runtime   ON_TOP)
# The test harness, over the engine.
engine_module(testing   ON_TOP)
