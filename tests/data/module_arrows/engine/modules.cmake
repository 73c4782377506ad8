# A small tree for the module check's own test: three modules and one arrow to nowhere.
engine_module(core   PRIVATE hidden.h)
engine_module(render USES core)
engine_module(ui     USES render)
engine_module(audio  USES mixer)
