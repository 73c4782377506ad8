#include "engine/render/draw.h"

#include <SDL.h>

#include "engine/core/base.h"
#include "engine/core/hidden.h"
#include "draw.h"
#include "game/core/data/game_data.h"
#include "draw_settings.inc"
