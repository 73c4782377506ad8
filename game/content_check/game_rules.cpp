/*
 * Builds the list of content rules on the first call and hands that same list to every caller.
 */
#include "game/content_check/rules.h"

namespace game::content_check {

const std::vector<Rule>& GameRules() {
    // CheckFiles runs the rules in this order.
    static const std::vector<Rule> rules{CheckDeclaredLevelsExist,  CheckLevelSetEnds,
                                         CheckLevelsCanBeWon,       CheckSequencesWaitBeforeRestarting,
                                         CheckReceiverIds,          CheckItemColliders,
                                         CheckPopupTemplates,       CheckSnapGrid,
                                         CheckOverlayFilesAreUsed};
    return rules;
}

}  // namespace game::content_check
