#include <vector>

#include <csignal>
#include <SDL.h>

#include "engine/platform/files.h"
