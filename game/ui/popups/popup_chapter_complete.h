#pragma once
// Shown when a chapter has been finished, before the level that comes next: the chapter's picture,
// which chapter is done and what opens next. Its button goes on to that level, whose title card
// then shows.

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_text.h"
#include "game/ui/base/popup_base.h"

namespace game {

// What the popup is opened with: the chapter finished (from 0) and the next level's title, as
// the title card shows it ("Chapter 2, Level 1" and the level's name on a line below).
struct ChapterCompleteArgs {
    int32_t chapter = 0;
    std::string nextTitle;
};

class PopupChapterComplete : public PopupBase {
  public:
    engine::Ref<engine::UIText> titleTmp;
    engine::Ref<engine::UIText> nextTmp;
    engine::Ref<engine::UIImage> pictureImage;
    // The picture of each chapter, by chapter index.
    std::vector<std::shared_ptr<engine::Sprite>> chapterPictures;

    // `args`: a ChapterCompleteArgs; anything else logs an error and shows the template's texts.
    void Open(const std::any& args) override;
    // Closes and opens the next level's title card.
    void OnClickContinue();
    void OnBack() override { OnClickContinue(); }

  private:
    std::string nextTitle;
};

}  // namespace game
