#include "game/ui/base/panel_base.h"

#include "engine/core/reflect.h"

namespace game {

static engine::TypeRegistration<PanelBase> registration("PanelBase", [](auto& t) { t.Abstract(); });

}  // namespace game
