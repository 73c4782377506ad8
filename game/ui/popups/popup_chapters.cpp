/*
 * Keeps one index, chapterIndex, in step with the title, the arrows and the paged list. The first
 * Open starts SetUp, which waits a frame, prepares the pages and takes the index from the record.
 * After that the arrows go through ChangeChapter and swipes through OnPageChanged, and both end in
 * UpdateUI. Opening swaps the banner for the medium rectangle, and OnClickBack brings the banner
 * back.
 */
#include "game/ui/popups/popup_chapters.h"

#include <string>

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "game/core/ads/max_manager.h"
#include "game/core/data/game_data.h"
#include "game/home/ui/panel_home.h"
#include "game/ui/base/ui_manager.h"
#include "game/ui/popups/popup_ads.h"

namespace game {

void PopupChapters::Open(const std::any& args) {
    PopupBase::Open(args);
    // The flag turns true only at the end of SetUp; openings after that skip it and so keep the
    // chapter last viewed.
    if (!initialized) StartRoutine(SetUp());
    MaxManager::Instance()->HideBanner();
    ShowMRecAt(mrecPoint, "chapter list", AnchorsType::Bottom);
}

engine::Routine PopupChapters::SetUp() {
    co_await engine::NextFrame();
    for (const engine::Ref<Chapter>& chapter : chapters) {
        if (chapter)
            chapter->Init();
        else
            engine::log::Error("The chapter list has an empty chapter");
    }
    chapterIndex = GameData::Required().CurrentChapterIndex;
    if (scrollSnap)
        scrollSnap->GoToPage(chapterIndex);
    else
        engine::log::Error("The chapter list has no paged list");
    UpdateUI();
    initialized = true;
}

void PopupChapters::UpdateUI() {
    if (chapterTmp)
        chapterTmp->SetText("CHAPTER " + std::to_string(static_cast<int64_t>(chapterIndex) + 1));
    else
        engine::log::Error("The chapter list has no title");
    // Only switches the current chapter's page on; the pages of other chapters are not switched
    // off here.
    if (Chapter* chapter = engine::At(chapters, chapterIndex).Get()) chapter->Owner().SetActive(true);
    if (previousButton) previousButton->SetInteractable(chapterIndex > 0);
    // With 3 chapters, index 1 gives 2 < 3 and the arrow stays live, while index 2 gives 3 < 3 and
    // dims it.
    if (nextButton) nextButton->SetInteractable(static_cast<size_t>(chapterIndex) + 1 < chapters.size());
}

void PopupChapters::ChangeChapter(int32_t next) {
    // Summed in 64 bits so that it can't overflow. With 3 chapters, index 2 and +1 give 3, which
    // is past the end, and nothing changes.
    const int64_t target = static_cast<int64_t>(chapterIndex) + next;
    if (target < 0 || target >= static_cast<int64_t>(chapters.size())) return;
    chapterIndex = static_cast<int32_t>(target);
    UpdateUI();
    // The page on screen follows, so that the title always names the chapter shown.
    if (scrollSnap) scrollSnap->GoToPage(chapterIndex);
}

void PopupChapters::OnPageChanged(int32_t page) {
    // A report of the page already shown, such as one that may follow ChangeChapter's own
    // GoToPage, stops here, as does a page with no chapter.
    if (page == chapterIndex || page < 0 || static_cast<size_t>(page) >= chapters.size()) return;
    chapterIndex = page;
    UpdateUI();
}

void PopupChapters::OnClickBack() {
    MaxManager::Instance()->ShowBanner();
    if (PanelHome* home = UIManager::Instance()->Panel<PanelHome>())
        home->ShowMrec();
    else
        engine::log::Error("The chapter list was opened without a home panel to put the medium rectangle back on");
    Close();
}

static engine::TypeRegistration<PopupChapters> registration("PopupChapters", [](auto& t) {
    t.Describe("The chapter list: one page of level buttons per chapter.");
    t.template Base<PopupBase>();
    t.Field("chapterTmp", &PopupChapters::chapterTmp);
    t.Field("scrollSnap", &PopupChapters::scrollSnap);
    t.Field("mrecPoint", &PopupChapters::mrecPoint);
    t.Field("chapters", &PopupChapters::chapters);
    t.Field("previousButton", &PopupChapters::previousButton);
    t.Field("nextButton", &PopupChapters::nextButton);
    t.Op("OnClickPrevious", &PopupChapters::OnClickPrevious);
    t.Op("OnClickNext", &PopupChapters::OnClickNext);
    t.Op("OnClickBack", &PopupChapters::OnClickBack);
    t.Op("OnPageChanged", &PopupChapters::OnPageChanged);
});

}  // namespace game
