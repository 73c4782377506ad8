#pragma once
// A notice shown while the device has no connection; the app-level manager opens and closes it.

#include "game/ui/base/popup_base.h"

namespace game {

class PopupInternet : public PopupBase {};

}  // namespace game
