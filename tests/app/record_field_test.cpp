// `trinkit prefs set-field`: one field of the saved record changes, the rest stays, and what is
// not a value for the field changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "app/record_field.h"
#include "engine/store/kv_store.h"

namespace app {
namespace {

// Most values differ from the defaults, so a rewrite from defaults would show. The last field is
// unknown to the record and has to survive a change to another one.
const std::string kSaved =
    R"({"IsDoneChapter2":false,"CurrentChapterIndex":0,"CurrentLevelIndex":6,"SelectedChapterIndex":0,)"
    R"("SelectedLevelIndex":6,"CurrentChapter1LevelIndex":6,"FailCount":2,"IsAudioEnabled":true,)"
    R"("IsVibrationEnabled":true,"HintAmount":3,"FromALaterVersion":"kept"})";

TEST(RecordField, OneFieldChangesAndTheRestOfTheSavedTextStays) {
    engine::KeyValueStore store;
    store.Set("GameData", kSaved);
    std::string error;
    ASSERT_TRUE(SetRecordField(store, "GameData", "SelectedLevelIndex", "4", error)) << error;
    std::string expected = kSaved;
    // The 22 characters are the quoted name (20), the colon and the digit. Comparing the whole
    // text also proves that the order of the fields and the unknown field are kept.
    expected.replace(expected.find(R"("SelectedLevelIndex":6)"), 22, R"("SelectedLevelIndex":4)");
    EXPECT_EQ(store.GetString("GameData"), expected);

    // Works on the text left by the first change, not on a new record.
    ASSERT_TRUE(SetRecordField(store, "GameData", "IsAudioEnabled", "false", error)) << error;
    EXPECT_NE(store.GetString("GameData").find(R"("IsAudioEnabled":false,)"), std::string::npos);
}

TEST(RecordField, WithNoRecordSavedTheDefaultsGetTheField) {
    engine::KeyValueStore store;
    std::string error;
    ASSERT_TRUE(SetRecordField(store, "GameData", "HintAmount", "5", error)) << error;
    // The whole record is written, not just the one field: the two switches start as true,
    // everything else as false or 0.
    EXPECT_EQ(store.GetString("GameData"),
              R"({"IsDoneChapter2":false,"CurrentChapterIndex":0,"CurrentLevelIndex":0,"SelectedChapterIndex":0,)"
              R"("SelectedLevelIndex":0,"CurrentChapter1LevelIndex":0,"FailCount":0,"IsAudioEnabled":true,)"
              R"("IsVibrationEnabled":true,"HintAmount":5})");
}

TEST(RecordField, WhatIsNotAValueForTheFieldIsRefusedAndNothingChanges) {
    struct Case {
        // `says` is only a part of the expected message, which is why some entries stop in the
        // middle of a sentence.
        std::string key, field, value, says;
    } cases[] = {
        {"GameData", "FailCount", "abc", "'abc' is not a value for GameData.FailCount (FailCount: expected an integer"},
        {"GameData", "FailCount", "5000000000", "'5000000000' is not a value for GameData.FailCount"},
        {"GameData", "HintAmount", "2.5", "'2.5' is not a value for GameData.HintAmount"},
        {"GameData", "IsAudioEnabled", "1", "'1' is not a value for GameData.IsAudioEnabled (IsAudioEnabled: expected "
                                            "true or false"},
        {"GameData", "IsAudioEnabled", "{}", "'{}' is not a value for GameData.IsAudioEnabled"},
        {"GameData", "Wobble", "1", "GameData has no field 'Wobble' (it has: IsDoneChapter2, CurrentChapterIndex,"},
        {"Settings", "Volume", "1", "set-field changes a field of the saved record GameData; 'Settings' is not a record"},
    };
    // A new store for each case keeps one refusal from hiding behind another. 5000000000 is
    // refused because it exceeds the 32-bit limit of 2147483647, and 1 does not pass for true.
    for (const auto& c : cases) {
        engine::KeyValueStore store;
        store.Set("GameData", kSaved);
        std::string error;
        EXPECT_FALSE(SetRecordField(store, c.key, c.field, c.value, error)) << c.field << " " << c.value;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(store.GetString("GameData"), kSaved);
        // A refused key must not be created either.
        EXPECT_FALSE(store.HasKey("Settings"));
    }
}

TEST(RecordField, ASavedTextThatIsNoRecordIsLeftAlone) {
    // The last two are valid JSON but not objects, so parsing alone is not enough to accept them.
    // Replacing them with defaults would lose what was saved.
    for (const char* damaged : {"not json", "[1, 2]", "7"}) {
        engine::KeyValueStore store;
        store.Set("GameData", damaged);
        std::string error;
        EXPECT_FALSE(SetRecordField(store, "GameData", "FailCount", "0", error));
        EXPECT_EQ(error, "the saved GameData is not a record; set it whole with: trinkit prefs set GameData '{...}'");
        EXPECT_EQ(store.GetString("GameData"), damaged);
    }
}

}  // namespace
}  // namespace app
