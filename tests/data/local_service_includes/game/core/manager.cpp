// A manager that reaches past the interfaces: the check names both includes below.
#include "engine/services/sdk/mediation_sdk.h"
#include "engine/services/mediation.h"
#include <engine/services/services.h>
