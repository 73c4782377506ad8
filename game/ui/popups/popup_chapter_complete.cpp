/*
 * Turns the finished chapter's index into the popup's texts and picture, and hands the next
 * level's title on to the title card. Open stores that title as a copy and OnClickContinue passes
 * it on, so it doesn't depend on the opening arguments still being there at the click.
 */
#include "game/ui/popups/popup_chapter_complete.h"

#include <cstddef>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "game/core/audio/audio_manager.h"
#include "game/ui/base/ui_manager.h"

namespace game {

void PopupChapterComplete::Open(const std::any& args) {
    PopupBase::Open(args);
    AudioManager::Instance()->PlaySound(SoundId::ChapterComplete);
    const auto* done = std::any_cast<ChapterCompleteArgs>(&args);
    if (!done) {
        engine::log::Error("The chapter-complete popup was opened without its chapter");
        // Drops the title of an earlier opening, so that continuing can't pass on a stale one.
        nextTitle.clear();
        return;
    }
    // The index counts from 0 and the text from 1, so chapter 0 reads "Chapter 1"; widening to 64
    // bits first keeps the + 1 from overflowing.
    const std::string chapter = std::to_string(int64_t{done->chapter} + 1);
    engine::log::Info("chapter " + chapter + " complete");
    nextTitle = done->nextTitle;
    if (titleTmp) titleTmp->text = "Chapter " + chapter + " complete!";
    if (nextTmp) nextTmp->text = "Up next: " + nextTitle;
    if (!pictureImage) return;
    // The sign is tested before the cast, since -1 as a size_t would be a huge index.
    if (done->chapter >= 0 && static_cast<size_t>(done->chapter) < chapterPictures.size())
        pictureImage->SetSprite(chapterPictures[static_cast<size_t>(done->chapter)]);
    else
        engine::log::Error("The chapter-complete popup has no picture of chapter " + chapter);
}

void PopupChapterComplete::OnClickContinue() {
    if (!IsOpen()) return;
    Close();
    UIManager::Instance()->OpenPopup(PopupId::LevelTitle, nextTitle);
}

static engine::TypeRegistration<PopupChapterComplete> registration("PopupChapterComplete", [](auto& t) {
    t.Describe("The popup after a chapter's last level: the chapter's picture and what opens next.");
    t.template Base<PopupBase>();
    t.Field("titleTmp", &PopupChapterComplete::titleTmp);
    t.Field("nextTmp", &PopupChapterComplete::nextTmp);
    t.Field("pictureImage", &PopupChapterComplete::pictureImage);
    t.Field("chapterPictures", &PopupChapterComplete::chapterPictures);
    t.Op("OnClickContinue", &PopupChapterComplete::OnClickContinue);
});

}  // namespace game
