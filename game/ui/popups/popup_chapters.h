#pragma once
// The chapter list: a paged list with one page per chapter, each a set of level buttons with the
// look of their status. The chapters are set up from the record on the first opening in a scene;
// reopening shows the chapter last viewed with the looks of that first opening. A swipe and the
// previous and next buttons move between the chapters together with the title. While the list is
// open the banner is hidden and the medium-rectangle ad stands below it. An arrow that has no chapter
// to go to is dimmed.

#include <any>
#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/paged_list.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/home/ui/chapter.h"
#include "game/ui/base/popup_base.h"

namespace game {

class PopupChapters : public PopupBase {
  public:
    engine::Ref<engine::UIText> chapterTmp;
    engine::Ref<engine::PagedList> scrollSnap;
    engine::Ref<engine::UIRect> mrecPoint;
    // One per chapter, in chapter order; each is a page of the list.
    std::vector<engine::Ref<Chapter>> chapters;
    // The arrows to the chapter before and after: each is dimmed and does nothing where there is
    // no chapter to go to.
    engine::Ref<engine::UIButton> previousButton;
    engine::Ref<engine::UIButton> nextButton;

    void Open(const std::any& args) override;
    void OnClickPrevious() { ChangeChapter(-1); }
    void OnClickNext() { ChangeChapter(+1); }
    void OnClickBack();
    void OnBack() override { OnClickBack(); }
    // The list landed on `page` (a swipe): its chapter becomes the one shown.
    void OnPageChanged(int32_t page);

    bool Initialized() const { return initialized; }
    int32_t ChapterIndex() const { return chapterIndex; }

  private:
    engine::Routine SetUp();
    void UpdateUI();
    // The chapter `next` places on; nothing past either end.
    void ChangeChapter(int32_t next);

    bool initialized = false;
    int32_t chapterIndex = -1;
};

}  // namespace game
