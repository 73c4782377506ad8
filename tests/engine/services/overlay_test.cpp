// What the player sees of the ads and how they take the pointer: drawn over the game's UI at
// their places, closed and clicked with the pointer, and the game below hearing nothing of it.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/testing/testing_input.h"
#include "engine/ui/ui_button.h"
#include "services_fixture.h"
#include "support/pixels.h"
#include "support/ui_fixtures.h"

namespace services_test {
namespace {

using engine::Color;
using engine::Vec2;
using testpixels::Near;

const Color kGame{0.5f, 0.5f, 0.5f};

// What the game's own code saw of the pointer, frame by frame.
struct PointerProbe : engine::Component {
    int presses = 0, releases = 0;
    void OnUpdate() override {
        presses += engine::input::PrimaryPressed();
        releases += engine::input::PrimaryReleased();
    }
};

// The game below: a grey button over the whole screen (1080 x 1920, 2.625 pixels per dp), and a
// component reading the pointer as game code does.
class Overlay : public ServicesTest {
protected:
    Overlay() {
        H().Spawn(uitest::Canvas(uitest::Box("Game", 0, 0, 1080, 1920,
                                             uitest::Image(kGame.r, kGame.g, kGame.b) + R"(, {"type": "UIButton"})")));
        H().Find("Canvas/Game")->GetComponent<engine::UIButton>()->onClick.AddListener([this] { ++gameClicks; });
        probe = &engine::SceneObject::Create("probe")->AddComponent<PointerProbe>();
        StartMediation();
        Watch(Ads().Interstitial(), "inter ");
        Watch(Ads().Rewarded(), "rewarded ");
        Watch(Ads().Banner(), "banner ");
        Watch(Ads().MRec(), "mrec ");
    }
    static Color Pixel(Vec2 at) {
        return engine::Renderer::Current()->PixelAt(static_cast<int>(at.x), static_cast<int>(at.y));
    }
    void Tap(Vec2 at) { engine::testing::Tap(H(), at); }
    bool GameSawNothing() const { return gameClicks == 0 && probe->presses == 0 && probe->releases == 0; }
    es::OverlayLayout Layout() { return Services().Overlay().Layout(); }
    const es::BuildSettings& Units() { return es::BuildSettings::Get(); }
    void ShowInterstitial() {
        Ads().LoadInterstitial(Units().interstitialAdUnitId);
        ASSERT_TRUE(StepUntil([&] { return Ads().IsInterstitialReady(Units().interstitialAdUnitId); }));
        Ads().ShowInterstitial(Units().interstitialAdUnitId);
        Step();
        notes_.clear();
    }
    std::optional<es::AdViewOnScreen> View(es::AdFormat format) {
        for (const auto& v : Services().Screen().Views())
            if (v.format == format) return v;
        return std::nullopt;
    }

    int gameClicks = 0;
    PointerProbe* probe = nullptr;
};

TEST_F(Overlay, TheBannerIsAStripAtTheBottomInItsColourWithTheAdInTheMiddle) {
    const Color navy{0.1f, 0.15f, 0.3f};
    Use(R"({"mediation": {"banner": {"loadLatency": 1}}})");
    Ads().CreateBanner(Units().bannerAdUnitId, es::AdViewPosition::BottomCenter);
    Ads().SetBannerBackgroundColor(Units().bannerAdUnitId, navy);
    Ads().ShowBanner(Units().bannerAdUnitId);
    Step();
    // 320 x 50 dp: 840 x 131 pixels in the middle of a strip as wide as the screen.
    auto banner = View(es::AdFormat::Banner);
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->frame, (engine::Rect2{0, 0, 1080, 131.25f}));
    EXPECT_EQ(banner->creative, (engine::Rect2{120, 0, 840, 131.25f}));
    // Before its ad has loaded the strip shows its colour only, over the ad's place too.
    Vec2 inAd{130, 6}, beside{60, 60}, above{540, 200};
    EXPECT_TRUE(Near(Pixel(inAd), navy));
    EXPECT_TRUE(Near(Pixel(beside), navy));
    ASSERT_TRUE(StepUntil([&] { return Heard("banner loaded"); }));
    EXPECT_FALSE(Near(Pixel(inAd), navy));
    EXPECT_FALSE(Near(Pixel(inAd), kGame));
    EXPECT_TRUE(Near(Pixel(beside), navy));
    EXPECT_TRUE(Near(Pixel(above), kGame));
    // Its coloured strip holds the pointer too; above it the game has it.
    Tap(beside);
    EXPECT_TRUE(GameSawNothing());
    Tap(above);
    EXPECT_EQ(gameClicks, 1);
    Ads().HideBanner(Units().bannerAdUnitId);
    Step();
    EXPECT_TRUE(Near(Pixel(inAd), kGame));
    EXPECT_TRUE(Near(Pixel(beside), kGame));
}

TEST_F(Overlay, TheMediumRectangleIs300By250DpAtItsPlace) {
    Ads().CreateMRec(Units().mrecAdUnitId, es::AdViewPosition::BottomCenter);
    Ads().UpdateMRecPosition(Units().mrecAdUnitId, 40, 200);  // dp from the top-left corner
    Ads().ShowMRec(Units().mrecAdUnitId);
    ASSERT_TRUE(StepUntil([&] { return Heard("mrec loaded"); }));
    // 105 pixels from the left, 525 from the top; 787.5 x 656.25 pixels.
    const float left = 105, right = 105 + 787.5f, top = 1920 - 525, bottom = top - 656.25f;
    struct Case {
        Vec2 at;
        bool ad;
    };
    for (const Case& c : {Case{{left + 10, bottom + 10}, true}, Case{{right - 10, top - 10}, true},
                          Case{{left + 390, top - 300}, true}, Case{{left - 6, bottom + 10}, false},
                          Case{{right + 6, top - 10}, false}, Case{{left + 390, top + 6}, false},
                          Case{{left + 390, bottom - 6}, false}})
        EXPECT_EQ(!Near(Pixel(c.at), kGame), c.ad) << c.at.x << ", " << c.at.y;
    // The card is white inside its thin edge.
    EXPECT_TRUE(Near(Pixel({left + 10, bottom + 10}), {1, 1, 1}));
}

TEST_F(Overlay, AFullScreenAdCoversTheGameAndShowsItsCloseButtonWhenItsTimeComes) {
    Use(R"({"mediation": {"interstitial": {"closeAfter": 1, "duration": 30}}})");
    ShowInterstitial();
    es::OverlayLayout L = Layout();
    // A point of the close button's disc, off its cross.
    Vec2 disc = L.closeButton.Center() + Vec2{0, L.closeButton.height * 0.4f};
    for (Vec2 at : {Vec2{5, 5}, Vec2{1075, 1915}, Vec2{540, 960}, disc}) EXPECT_FALSE(Near(Pixel(at), kGame));
    EXPECT_FALSE(Near(Pixel(disc), {1, 1, 1}, 0.06f));
    StepSeconds(1.1);
    EXPECT_TRUE(Near(Pixel(disc), {1, 1, 1}, 0.06f));
    EXPECT_TRUE(Near(Pixel(L.card.Center() + Vec2{0, L.card.height * 0.48f}), {1, 1, 1}));  // the card's white
    Tap(L.closeButton.Center());
    Step();
    EXPECT_TRUE(Heard("inter hidden"));
    for (Vec2 at : {Vec2{5, 5}, Vec2{540, 960}, disc}) EXPECT_TRUE(Near(Pixel(at), kGame));
    EXPECT_TRUE(GameSawNothing());
}

TEST_F(Overlay, APressOnAFullScreenAdIsTheAdsAndTheCloseButtonWaitsForItsTime) {
    Use(R"({"mediation": {"rewarded": {"closeAfter": 2, "duration": 30}}})");
    Ads().LoadRewardedAd(Units().rewardedAdUnitId);
    ASSERT_TRUE(StepUntil([&] { return Ads().IsRewardedAdReady(Units().rewardedAdUnitId); }));
    Ads().ShowRewardedAd(Units().rewardedAdUnitId);
    Step();
    es::OverlayLayout L = Layout();
    Tap(L.closeButton.Center());  // the countdown is there yet: nothing happens
    Tap({540, 960});              // the ad itself: a click
    Step();
    EXPECT_TRUE(Heard("rewarded clicked"));
    EXPECT_TRUE(Services().Screen().FullScreen());
    EXPECT_TRUE(GameSawNothing());
    // A press that leaves the ad before its release does nothing.
    engine::testing::Press(H(), {540, 960});
    engine::testing::Move(H(), L.closeButton.Center());
    engine::testing::Release(H(), L.closeButton.Center());
    ASSERT_TRUE(StepUntil([&] { return Heard("rewarded receivedReward"); }));
    EXPECT_EQ(std::count(notes_.begin(), notes_.end(), "rewarded clicked"), 1);
    Tap(L.closeButton.Center());
    Step();
    EXPECT_TRUE(Heard("rewarded hidden"));
    EXPECT_TRUE(GameSawNothing());
    // A tap just after the ad went (one too many on its close button) is nobody's.
    Tap({540, 960});
    Step();
    EXPECT_TRUE(GameSawNothing());
    // A quarter of a second after the ad went, the game has the pointer again.
    StepSeconds(0.25);
    Tap({540, 960});
    EXPECT_EQ(gameClicks, 1);
    EXPECT_EQ(probe->presses, 1);
}

TEST_F(Overlay, TheBannerAndTheMediumRectangleTakeOnlyThePressesOnThem) {
    Ads().CreateBanner(Units().bannerAdUnitId, es::AdViewPosition::BottomCenter);
    Ads().ShowBanner(Units().bannerAdUnitId);
    Ads().CreateMRec(Units().mrecAdUnitId, es::AdViewPosition::Centered);
    Ads().ShowMRec(Units().mrecAdUnitId);
    ASSERT_TRUE(StepUntil([&] { return Heard("banner loaded") && Heard("mrec loaded"); }));
    auto banner = View(es::AdFormat::Banner);
    auto mrec = View(es::AdFormat::MRec);
    ASSERT_TRUE(banner && mrec);
    Tap(banner->creative.Center());
    Tap(mrec->creative.Center());
    Step(2);
    EXPECT_TRUE(Heard("banner clicked"));
    EXPECT_TRUE(Heard("mrec clicked"));
    EXPECT_TRUE(GameSawNothing());
    // The strip beside a banner without a background colour is the game's, as is the rest.
    Tap({20, 20});
    Tap({540, 1800});
    EXPECT_EQ(gameClicks, 2);
}

TEST_F(Overlay, TheConsentDialogIsAnsweredWithItsButtonsAndHoldsThePointerTillThen) {
    std::optional<bool> answered;
    Ads().Cmp().ShowCmpForExistingUser([&](const std::optional<es::CmpError>& e) { answered = !e; });
    Step();
    es::OverlayLayout L = Layout();
    EXPECT_FALSE(Near(Pixel({5, 5}), kGame));  // the screen is dimmed around the dialog
    Tap({540, 1800});
    Tap(L.consentCard.Center());
    Step();
    EXPECT_FALSE(answered);
    EXPECT_TRUE(Ads().Cmp().IsDialogShown());
    Tap(L.consentReject.Center());
    Step();
    EXPECT_EQ(answered, true);
    EXPECT_EQ(Ads().Cmp().HasUserConsent(), false);
    EXPECT_TRUE(GameSawNothing());
    EXPECT_TRUE(Near(Pixel({5, 5}), kGame));
}

TEST_F(Overlay, TheDebuggerListsTheUnitsByTheirFormatAndClosesWithItsButton) {
    ShowInterstitial();
    Ads().ShowMediationDebugger();
    Step();
    EXPECT_FALSE(Near(Pixel({540, 200}), kGame));
    std::string why;
    // Under the debugger the ad cannot be clicked; closing closes the debugger first.
    EXPECT_FALSE(Services().Overlay().ClickTop(why));
    EXPECT_NE(why.find("debugger"), std::string::npos);
    Tap(Layout().debuggerClose.Center());
    EXPECT_FALSE(Ads().IsMediationDebuggerShown());
    EXPECT_TRUE(Services().Screen().FullScreen());
    EXPECT_TRUE(GameSawNothing());
}

// The texts the overlay draws, in order.
struct TextPainter : engine::Painter {
    std::vector<std::string> texts;
    void DrawSprite(const engine::Sprite*, const engine::Rect2&, const engine::Affine2&, Color, const engine::Rect2&,
                    bool, bool) override {}
    void DrawText(std::string_view text, const engine::TextStyle&, Color, const engine::Rect2&, const engine::Affine2&,
                  float, std::shared_ptr<void>&) override {
        texts.emplace_back(text);
    }
    bool Shows(const std::string& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }
};

TEST_F(Overlay, TheWordsOnScreenNameFormatsAndCountDownButNeverGiveAnAdUnitId) {
    Use(R"({"mediation": {"rewarded": {"closeAfter": 3, "duration": 30,
                                        "placementRewards": {"button_hint": "1 hint", "popup_lose_next": "a skip"}}}})");
    Ads().CreateBanner(Units().bannerAdUnitId, es::AdViewPosition::BottomCenter);
    Ads().ShowBanner(Units().bannerAdUnitId);
    Ads().LoadRewardedAd(Units().rewardedAdUnitId);
    ASSERT_TRUE(StepUntil([&] { return Ads().IsRewardedAdReady(Units().rewardedAdUnitId) && Heard("banner loaded"); }));
    Ads().ShowRewardedAd(Units().rewardedAdUnitId, "popup_lose_next");
    StepSeconds(1);
    TextPainter shown;
    Services().Overlay().Draw(shown);
    EXPECT_TRUE(shown.Shows("Test ad"));
    EXPECT_TRUE(shown.Shows("Reward in 2 s"));
    EXPECT_TRUE(shown.Shows("Rewarded ad \u00b7 earn a skip"));  // the placement's, not the unit's hint

    Ads().ShowMediationDebugger();
    TextPainter debugger;
    Services().Overlay().Draw(debugger);
    for (const char* label : {"Rewarded", "Banner", "showing", "ready, shown"})
        EXPECT_TRUE(debugger.Shows(label)) << label;
    for (const auto& text : debugger.texts)
        for (const auto& [secret, what] : Units().Secrets()) EXPECT_EQ(text.find(secret), std::string::npos) << what;
}

// What a script's `ad close`, `ad click`, `ad accept` do to whatever is on top.
TEST_F(Overlay, TheTopmostPartIsWhatClosingAndClickingActOn) {
    es::AdOverlay& overlay = Services().Overlay();
    std::string why;
    EXPECT_FALSE(overlay.CloseTop(why));
    EXPECT_EQ(why, "there is no ad on screen");
    EXPECT_FALSE(overlay.ClickTop(why));
    EXPECT_FALSE(overlay.Answer(es::ConsentChoice::Accept, why));
    EXPECT_EQ(why, "no consent dialog is open");

    Use(R"({"mediation": {"interstitial": {"closeAfter": 3, "duration": 30}}})");
    ShowInterstitial();
    EXPECT_FALSE(overlay.CloseTop(why));
    EXPECT_EQ(why, "the ad shows its close button in 3 s");
    EXPECT_TRUE(overlay.ClickTop(why));
    Ads().Cmp().ShowCmpForExistingUser(nullptr);
    Step();
    EXPECT_FALSE(overlay.CloseTop(why));
    EXPECT_NE(why.find("consent"), std::string::npos);
    EXPECT_TRUE(overlay.Answer(es::ConsentChoice::Accept, why));
    StepSeconds(3);
    EXPECT_TRUE(overlay.CloseTop(why)) << why;
    Step();
    EXPECT_TRUE(Heard("inter clicked"));
    EXPECT_TRUE(Heard("inter hidden"));
    EXPECT_EQ(Ads().Cmp().HasUserConsent(), true);
}

// The engine's pause and resume reach the app-state notifier: a phone's background and foreground.
TEST_F(Overlay, PauseAndResumeAreTheAppStatesBackgroundAndForeground) {
    std::vector<es::AppState> heard;
    subs_.push_back(Services().AppState().AppStateChanged().Subscribe([&](es::AppState s) {
        Note("state");
        heard.push_back(s);
    }));
    H().GetEngine().SendAppPause(true);
    H().GetEngine().SendAppPause(true);  // still in the background: no second change
    EXPECT_TRUE(heard.empty());          // told at the frame boundary, not inside the call
    Step();
    H().GetEngine().SendAppPause(false);
    Step();
    EXPECT_EQ(heard, (std::vector<es::AppState>{es::AppState::Background, es::AppState::Foreground}));
}

}  // namespace
}  // namespace services_test
