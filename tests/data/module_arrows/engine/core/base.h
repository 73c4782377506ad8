#pragma once
#include <vector>

#include "engine/core/hidden.h"
#include "engine/ui/panel.h"
#include <unistd.h>
