/*
 * Drives a PagedList with simulated pointer input and with direct calls, then checks three things
 * against each other: the current page, the content's x position and the page numbers reported to
 * onPageChanged. The pages lie in one row that slides under a 400-wide viewport, so resting on
 * page n means a content x of -400 * n. A drag moves the row directly, and letting go starts a
 * timed snap that needs further frames to finish.
 */
#include "engine/ui/paged_list.h"

#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/testing/testing.h"
#include "engine/testing/testing_input.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_rect.h"
#include "support/ui_fixtures.h"

namespace {

using engine::Vec2;

// A 400 x 300 viewport at the screen centre over three pages.
struct PagedFixture {
    engine::testing::Harness h;
    std::vector<int> changes;

    explicit PagedFixture(int startPage = 0) {
        std::string pages;
        // The pages are declared 10 x 10, yet the start page test expects 400 x 300, so the list
        // itself has to size and place them.
        for (int i = 0; i < 3; ++i)
            pages += (i ? "," : "") +
                     uitest::Box("P" + std::to_string(i), 0, 0, 10, 10, uitest::Image(0.3f * i, 1, 0));
        std::string list = R"({"type": "PagedList", "content": "Viewport/Pages", "startPage": )" +
                           std::to_string(startPage) + R"(, "snapDuration": 0.25})";
        h.Spawn(uitest::Canvas(uitest::Box("Viewport", 0, 0, 400, 300, uitest::Image(1, 1, 1) + "," + list,
                                           uitest::Box("Pages", 0, 0, 0, 0, "", pages))));
        // Added before the first frame, so a change reported while the list starts up would be
        // recorded too. It captures this, so the fixture must stay where it was built.
        List().onPageChanged.AddListener([this](int p) { changes.push_back(p); });
        h.Step();
    }
    engine::PagedList& List() { return *h.Find("Canvas/Viewport")->GetComponent<engine::PagedList>(); }
    float ContentX() {
        return h.Find("Canvas/Viewport/Pages")->GetComponent<engine::UIRect>()->AnchoredPosition().x;
    }
    // Moves in equal parts, one per frame: a dx of -240 over 6 frames is 40 pixels each. The last
    // move already reaches the release point, so the release adds no distance.
    void Drag(float dx, int frames = 6) {
        Vec2 from{540, 960};
        engine::testing::Press(h, from);
        for (int i = 1; i <= frames; ++i)
            engine::testing::Move(h, from + Vec2{dx * static_cast<float>(i) / static_cast<float>(frames), 0});
        engine::testing::Release(h, from + Vec2{dx, 0});
    }
};

TEST(PagedList, StartsOnItsStartPageAndLaysPagesOutSideBySide) {
    PagedFixture f(1);
    EXPECT_EQ(f.List().CurrentPage(), 1);
    EXPECT_EQ(f.List().PageCount(), 3);
    EXPECT_FLOAT_EQ(f.ContentX(), -400);
    EXPECT_TRUE(f.changes.empty());  // the start page is no change
    // The shown page fills the viewport; its neighbour waits to the right.
    EXPECT_TRUE(
        engine::NearlyEqual(f.h.Find("Canvas/Viewport/Pages/P1")->GetTransform().Position(), {540, 960, 0}));
    EXPECT_TRUE(
        engine::NearlyEqual(f.h.Find("Canvas/Viewport/Pages/P2")->GetTransform().Position(), {940, 960, 0}));
    EXPECT_EQ(f.h.Find("Canvas/Viewport/Pages/P1")->GetComponent<engine::UIRect>()->Size(), (Vec2{400, 300}));
}

TEST(PagedList, SnapsToWholePagesWhenADragEnds) {
    struct Case {
        const char* name;
        int start;
        float drag;
        int page;
    };
    // A drag of 60 falls back and one of 240 turns. From page 0, -640 leaves the row 1.6 pages
    // along, which settles on page 2.
    const Case cases[] = {
        {"a drag past the turn distance turns the page", 1, -240, 2},
        {"the other way", 1, 240, 0},
        {"a short drag falls back", 1, -60, 1},
        {"not past the first page", 0, 300, 0},
        {"not past the last page", 2, -300, 2},
        {"a long drag turns two pages", 0, -640, 2},
    };
    for (const auto& c : cases) {
        PagedFixture f(c.start);
        f.Drag(c.drag);
        // Longer than the 0.25 second snap, so the row has come to rest.
        f.h.StepSeconds(0.3);
        EXPECT_EQ(f.List().CurrentPage(), c.page) << c.name;
        EXPECT_FALSE(f.List().IsSnapping()) << c.name;
        EXPECT_FLOAT_EQ(f.ContentX(), -400.0f * static_cast<float>(c.page)) << c.name;
        // One entry per settled change: the two-page drag reports 2 alone, without the page it
        // passed over.
        EXPECT_EQ(f.changes, c.page == c.start ? std::vector<int>{} : std::vector<int>{c.page}) << c.name;
    }
}

TEST(PagedList, TheRowFollowsThePointerDuringADrag) {
    PagedFixture f(1);
    engine::testing::Press(f.h, {540, 960});
    engine::testing::Move(f.h, {480, 960});
    // Start page 1 rests at -400, and the pointer has moved 60 to the left.
    EXPECT_FLOAT_EQ(f.ContentX(), -460);
    f.h.Step(30);  // held still: no snapping while the pointer holds the row
    EXPECT_FLOAT_EQ(f.ContentX(), -460);
    engine::testing::Release(f.h, {480, 960});
    f.h.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(f.ContentX(), -400);
}

TEST(PagedList, GoesToAPageFromCodeWithTheSameSnap) {
    PagedFixture f;
    f.List().GoToPage(2);
    // The page number changes at once, while the row is still on its way.
    EXPECT_EQ(f.List().CurrentPage(), 2);
    EXPECT_TRUE(f.List().IsSnapping());
    // Half of the snap. Only the bounds are checked, so the test does not depend on the easing
    // curve.
    f.h.StepSeconds(0.125);
    EXPECT_GT(f.ContentX(), -800);
    EXPECT_LT(f.ContentX(), 0);
    // 0.125 + 0.15 = 0.275 seconds in all, just past the snap's 0.25.
    f.h.StepSeconds(0.15);
    EXPECT_FLOAT_EQ(f.ContentX(), -800);
    f.List().GoToPage(99);  // clamped to the last page: no change
    // Clamped to page 0, which is a real change from page 2.
    f.List().GoToPage(-3);
    f.h.StepSeconds(0.3);
    EXPECT_EQ(f.List().CurrentPage(), 0);
    EXPECT_FLOAT_EQ(f.ContentX(), 0);
    EXPECT_EQ(f.changes, (std::vector<int>{2, 0}));
    // Unlike GoToPage, this puts the row in place without a frame or a snap.
    f.List().JumpToPage(1);
    EXPECT_FLOAT_EQ(f.ContentX(), -400);
    EXPECT_FALSE(f.List().IsSnapping());
}

TEST(PagedList, APageChosenBeforeTheFirstFrameIsKept) {
    engine::testing::Harness h;
    std::string pages = uitest::Box("A", 0, 0, 1, 1) + "," + uitest::Box("B", 0, 0, 1, 1);
    std::string list = R"({"type": "PagedList", "content": "V/Pages"})";
    h.Spawn(
        uitest::Canvas(uitest::Box("V", 0, 0, 200, 100, list, uitest::Box("Pages", 0, 0, 0, 0, "", pages))));
    // Called before the list has seen a frame: its start-up in the following step must not
    // overwrite the chosen page.
    h.Find("Canvas/V")->GetComponent<engine::PagedList>()->JumpToPage(1);
    h.Step();
    EXPECT_EQ(h.Find("Canvas/V")->GetComponent<engine::PagedList>()->CurrentPage(), 1);
}

}  // namespace
