#include "engine/core/base.h"
