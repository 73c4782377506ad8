// Rules of popups: the UI manager opens a popup template through the popup component at its root,
// so a template needs a root object that carries one.
#include <filesystem>

#include "game/content_check/rules.h"
#include "game/ui/base/popup_base.h"

namespace game::content_check {

namespace {

// Popup templates are the resources whose name starts with "Popup" ("resources/PopupWin.json").
bool IsPopupTemplate(const std::string& file) {
    return file.rfind("resources/", 0) == 0 &&
           std::filesystem::path(file).filename().string().rfind("Popup", 0) == 0;
}

}  // namespace

void CheckPopupTemplates(const LoadedContent& content, Report& report) {
    for (const Tree& tree : content.trees) {
        if (!IsPopupTemplate(tree.file)) continue;
        // The UI manager opens a popup by its first root; an empty list of objects has none.
        if (tree.tree->Roots().empty()) {
            report.Error({tree.file, ""}, "the popup template has no root object: the popup cannot open");
            continue;
        }
        if (tree.tree->IsScene()) continue;
        if (tree.tree->Root().GetComponent<PopupBase>()) continue;
        report.Error(content.PlaceOf(tree.tree->Root(), tree),
                     "the root of a popup template needs a popup component (one derived from PopupBase)");
    }
}

}  // namespace game::content_check
