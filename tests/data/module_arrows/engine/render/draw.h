#pragma once
#include "engine/core/base.h"
