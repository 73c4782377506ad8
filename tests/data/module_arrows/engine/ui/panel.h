#pragma once
#include <engine/core/base.h>

#include "engine/render/draw.h"
#include "engine/scene/scene_manager.h"
