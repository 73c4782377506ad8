// End to end: a level tried from an overlay folder with the faults a designer can make, which
// used to end the run with a crash: a result sequence that starts itself again without a wait,
// and a win popup template without a root object. The run plays on, logs what is wrong and quits
// normally, and check-content names both faults beforehand.
#include <gtest/gtest.h>

#include <string>

#include "e2e/trinkit_runner.h"
#include "engine/store/kv_store.h"
#include "engine/testing/testing.h"

namespace {

const std::string kFaults = TRINKIT_TEST_DATA "/faults";

TEST(GameplayFaults, ALevelWithASelfStartingSequenceAndARootlessPopupPlaysToItsWin) {
    engine::testing::TempDir dir;
    // The bell starts its ring again every frame; the star, which comes before the item tray in
    // the template, wins the level, and the win popup cannot open.
    auto script = dir.Write("play.txt", "frames 5\ntap-object Faults/bell\nwait 0.5\ntap-object Faults/star\n"
                                        "wait 0.5\nquit\n");
    e2e::Result r = e2e::RunTrinkit("--headless --dev --scene Game --data-dir " +
                                    e2e::Quote(dir.Path() / "data") + " --content " + e2e::Quote(kFaults) +
                                    " --script " + e2e::Quote(script));
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("The popup PopupWin has no root object"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("the scene has no item bar"), std::string::npos) << r.output;

    std::string error;
    auto store = engine::KeyValueStore::Open(dir.Path() / "data" / "prefs.db", &error);
    ASSERT_TRUE(store) << error;
    // The win moved the progress on.
    EXPECT_NE(store->GetString("GameData").find(R"("CurrentLevelIndex":1,)"), std::string::npos)
        << store->GetString("GameData");
}

TEST(GameplayFaults, CheckContentNamesBothFaults) {
    e2e::Result r = e2e::RunTrinkit("check-content --content " + e2e::Quote(kFaults));
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("templates/faults_level.json: children[3](ring).components[0].results: the result "
                            "sequence starts itself again with no wait between ('ring' -> 'ring')"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("resources/PopupWin.json: the popup template has no root object"), std::string::npos)
        << r.output;
}

}  // namespace
