# A small tree for the module check's own test: a platform edge, three modules and one arrow to
# nowhere; the game and the app beside it.
engine_module(platform SYSTEM)
engine_module(core   PRIVATE hidden.h)
engine_module(render USES core)
engine_module(ui     USES render)
engine_module(audio  USES mixer)
