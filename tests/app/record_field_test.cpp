// `trinkit prefs set-field`: one field of the saved record changes, the rest stays, and what is
// not a value for the field changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/record_field.h"
#include "engine/store/kv_store.h"

namespace app {
namespace {

// The last field, FromALaterVersion, is missing from the defaults of a fresh record, so comparing
// with this text shows that a change keeps fields the record does not know. Level index 6 lies
// inside the 10 levels that chapter 0 counts while IsDoneChapter2 is false, so the record itself
// needs no repair.
const std::string kSaved =
    R"({"IsDoneChapter2":false,"CurrentChapterIndex":0,"CurrentLevelIndex":6,"SelectedChapterIndex":0,)"
    R"("SelectedLevelIndex":6,"CurrentChapter1LevelIndex":6,"FailCount":2,"IsAudioEnabled":true,)"
    R"("IsVibrationEnabled":true,"HintAmount":3,"FromALaterVersion":"kept"})";
// Two chapters: the first counts 10 levels until the last chapter is done, the second 5.
const std::vector<int32_t> kLevels = {12, 5};

TEST(RecordField, OneFieldChangesAndTheRestOfTheSavedTextStays) {
    engine::KeyValueStore store;
    store.Set("GameData", kSaved);
    std::string error;
    ASSERT_TRUE(SetRecordField(store, "GameData", "SelectedLevelIndex", "4", kLevels, error)) << error;
    std::string expected = kSaved;
    // The key with its quotes, the colon and the digit are 22 characters, so exactly that piece is
    // swapped. The comparison covers the whole text, including field order.
    expected.replace(expected.find(R"("SelectedLevelIndex":6)"), 22, R"("SelectedLevelIndex":4)");
    EXPECT_EQ(store.GetString("GameData"), expected);

    // This edits the text that the first change wrote. The comma in the search below shows that
    // false was stored bare, with fields still following it.
    ASSERT_TRUE(SetRecordField(store, "GameData", "IsAudioEnabled", "false", kLevels, error)) << error;
    EXPECT_NE(store.GetString("GameData").find(R"("IsAudioEnabled":false,)"), std::string::npos);
}

// The exact text ties this test to the record's field order and defaults: a new field or another
// default must be entered here too.
TEST(RecordField, WithNoRecordSavedTheDefaultsGetTheField) {
    engine::KeyValueStore store;
    std::string error;
    ASSERT_TRUE(SetRecordField(store, "GameData", "HintAmount", "5", kLevels, error)) << error;
    EXPECT_EQ(store.GetString("GameData"),
              R"({"IsDoneChapter2":false,"CurrentChapterIndex":0,"CurrentLevelIndex":0,"SelectedChapterIndex":0,)"
              R"("SelectedLevelIndex":0,"CurrentChapter1LevelIndex":0,"FailCount":0,"IsAudioEnabled":true,)"
              R"("IsVibrationEnabled":true,"HintAmount":5})");
}

// The early rows fail as values of the field's type; the level rows are integers that point
// outside kLevels. Index 10 is refused because chapter 0 counts 10 levels, which makes 9 the last,
// and chapter 2 because the chapters are 0 and 1. The expected message is matched as a part of the
// error.
TEST(RecordField, WhatIsNotAValueForTheFieldIsRefusedAndNothingChanges) {
    struct Case {
        std::string key, field, value, says;
    } cases[] = {
        {"GameData", "FailCount", "abc", "'abc' is not a value for GameData.FailCount (FailCount: expected an integer"},
        {"GameData", "FailCount", "5000000000", "'5000000000' is not a value for GameData.FailCount"},
        {"GameData", "HintAmount", "2.5", "'2.5' is not a value for GameData.HintAmount"},
        {"GameData", "IsAudioEnabled", "1", "'1' is not a value for GameData.IsAudioEnabled (IsAudioEnabled: expected "
                                            "true or false"},
        {"GameData", "IsAudioEnabled", "{}", "'{}' is not a value for GameData.IsAudioEnabled"},
        {"GameData", "FailCount", "\xff", "the value for GameData.FailCount is not text (its bytes are not UTF-8)"},
        {"GameData", "FailCount", "\"9\xc3\"", "the value for GameData.FailCount is not text"},
        // What the next run's reading would change: a level that does not exist.
        {"GameData", "SelectedLevelIndex", "-7", "'-7' is not a value for GameData.SelectedLevelIndex: the next run "
                                                 "would not keep it (The saved game record's selected level (chapter "
                                                 "0, level -7) lies outside the levels that can be played"},
        {"GameData", "SelectedLevelIndex", "2147483647", "'2147483647' is not a value for GameData.SelectedLevelIndex"},
        {"GameData", "SelectedLevelIndex", "10", "'10' is not a value for GameData.SelectedLevelIndex"},
        {"GameData", "CurrentChapterIndex", "2", "(The saved game record's current level (chapter 2, level 6)"},
        {"GameData", "CurrentChapter1LevelIndex", "-1", "'-1' is not a value for GameData.CurrentChapter1LevelIndex"},
        {"GameData", "Wobble", "1", "GameData has no field 'Wobble' (it has: IsDoneChapter2, CurrentChapterIndex,"},
        {"Settings", "Volume", "1", "set-field changes a field of the saved record GameData; 'Settings' is not a record"},
    };
    for (const auto& c : cases) {
        engine::KeyValueStore store;
        store.Set("GameData", kSaved);
        std::string error;
        EXPECT_FALSE(SetRecordField(store, c.key, c.field, c.value, kLevels, error)) << c.field << " " << c.value;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(store.GetString("GameData"), kSaved);
        // Refusing the Settings row must not leave a new key behind.
        EXPECT_FALSE(store.HasKey("Settings"));
    }
}

// The last two texts are valid JSON but not objects, so parsing alone does not make a record.
// Unlike a missing record, a damaged one is not replaced by defaults.
TEST(RecordField, ASavedTextThatIsNoRecordIsLeftAlone) {
    for (const char* damaged : {"not json", "[1, 2]", "7"}) {
        engine::KeyValueStore store;
        store.Set("GameData", damaged);
        std::string error;
        EXPECT_FALSE(SetRecordField(store, "GameData", "FailCount", "0", kLevels, error));
        EXPECT_EQ(error, "the saved GameData is not a record; set it whole with: trinkit prefs set GameData '{...}'");
        EXPECT_EQ(store.GetString("GameData"), damaged);
    }
}

// Only what the change itself would bring: a saved record that the next run repairs anyway still
// takes a sound change, and one that mends it.
TEST(RecordField, ARepairTheSavedRecordNeedsAlreadyDoesNotStopAnotherChange) {
    std::string outside = kSaved;
    outside.replace(outside.find(R"("SelectedLevelIndex":6)"), 22, R"("SelectedLevelIndex":9999)");
    engine::KeyValueStore store;
    store.Set("GameData", outside);
    std::string error;
    EXPECT_TRUE(SetRecordField(store, "GameData", "HintAmount", "4", kLevels, error)) << error;
    EXPECT_TRUE(SetRecordField(store, "GameData", "SelectedLevelIndex", "9", kLevels, error)) << error;
    // With the comma, a leftover 9999 cannot satisfy the search.
    EXPECT_NE(store.GetString("GameData").find(R"("SelectedLevelIndex":9,)"), std::string::npos);
    // The selected level is 9 by now and chapter 1 has 5 levels, so this change would itself bring
    // a repair.
    EXPECT_FALSE(SetRecordField(store, "GameData", "SelectedChapterIndex", "1", kLevels, error));
    // This has to come before the next line: with IsDoneChapter2 set, chapter 0 counts all 12
    // levels, and index 11 becomes valid.
    EXPECT_TRUE(SetRecordField(store, "GameData", "IsDoneChapter2", "true", kLevels, error)) << error;
    EXPECT_TRUE(SetRecordField(store, "GameData", "SelectedLevelIndex", "11", kLevels, error)) << error;
}

}  // namespace
}  // namespace app
