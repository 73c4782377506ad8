#include "game/content_check/rules.h"

namespace game::content_check {

const std::vector<Rule>& GameRules() {
    static const std::vector<Rule> rules{CheckDeclaredLevelsExist, CheckLevelsCanBeWon,
                                         CheckSequencesWaitBeforeRestarting, CheckReceiverIds,
                                         CheckItemColliders, CheckPopupTemplates};
    return rules;
}

}  // namespace game::content_check
