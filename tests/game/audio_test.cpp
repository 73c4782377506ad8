// The audio manager's two outputs and clip maps, the sound switch, overlapping one-shots, the
// timed loop, and the vibration switch.
#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/device/haptics.h"
#include "engine/testing/testing.h"
#include "game/core/audio/audio_manager.h"
#include "game/core/data/game_data.h"
#include "game/core/vibration/vibration_manager.h"

using namespace engine;
using namespace game;
namespace et = engine::testing;

namespace {

// Every test gets a core object with two child sources, one for music and one for sounds, and a
// manager wired to them by hand. A new GameData becomes the shared instance each time, so a switch
// turned in one test cannot reach the next. The clip maps are only partly filled: Lose and True
// have no clip, and the test of missing clips relies on that.
class AudioManagerTest : public ::testing::Test {
  protected:
    AudioManagerTest() {
        GameData::SetInstance(std::make_shared<GameData>());
        SceneObject* core = SceneObject::Create("Core");
        music = &SceneObject::Create("Music", &core->GetTransform())->AddComponent<AudioSource>();
        // Set on the music source alone; it puts the "loop" ending on the music lines the tests
        // expect.
        music->loop = true;
        sound = &SceneObject::Create("Sound", &core->GetTransform())->AddComponent<AudioSource>();
        manager = &core->AddComponent<AudioManager>();
        manager->musicSource = music;
        manager->soundSource = sound;
        manager->musicById.Set(MusicId::Home, AudioClip::Make("home", 30));
        manager->musicById.Set(MusicId::Win, AudioClip::Make("win", 30));
        manager->soundById.Set(SoundId::ClickButton, AudioClip::Make("click", 0.2f));
        // At 5 seconds this clip outlasts the 2-second timed loop, so a stop at about 2 seconds
        // cannot be the clip running out.
        manager->soundById.Set(SoundId::Popup, AudioClip::Make("popup", 5));
    }
    ~AudioManagerTest() override { GameData::SetInstance(nullptr); }

    // What was heard, as "kind source clip" lines.
    std::vector<std::string> Heard() const {
        std::vector<std::string> out;
        for (const AudioEvent& e : AudioSystem::Current()->Recorded()) {
            const char* kind = e.kind == AudioEvent::Kind::Play      ? "play"
                               : e.kind == AudioEvent::Kind::OneShot ? "shot"
                                                                     : "stop";
            // Keeps what follows the last slash. Without a slash, rfind gives npos, and npos + 1
            // wraps to 0, so the whole name stays.
            std::string source = e.source.substr(e.source.rfind('/') + 1);
            out.push_back(std::string(kind) + " " + source + (e.clip.empty() ? "" : " " + e.clip) +
                          (e.loop ? " loop" : ""));
        }
        return out;
    }
    using Lines = std::vector<std::string>;

    // Members are built before the constructor's body runs, so the harness already stands when the
    // body makes its scene objects.
    et::Harness h;
    AudioSource* music = nullptr;
    AudioSource* sound = nullptr;
    AudioManager* manager = nullptr;
};

TEST_F(AudioManagerTest, MusicReplacesTheTrackAndSoundsOverlapWithoutTouchingIt) {
    manager->PlayMusic(MusicId::Home);
    manager->PlaySound(SoundId::ClickButton);
    manager->PlaySound(SoundId::ClickButton);  // a second click at once: both heard
    manager->PlayMusic(MusicId::Win);
    // Changing the track records a second play and no stop in between.
    EXPECT_EQ(Heard(),
              (Lines{"play Music home loop", "shot Sound click", "shot Sound click", "play Music win loop"}));
    EXPECT_EQ(music->Clip()->Path(), "win");
    EXPECT_EQ(sound->Clip(), nullptr);  // one-shots leave the output's own clip alone
}

TEST_F(AudioManagerTest, SoundSwitchedOffDropsEverythingAndOnBringsItBack) {
    // The record holds the switch; ToggleAudioSource is called after each change to bring the two
    // sources in line with it.
    GameData::Instance()->IsAudioEnabled = false;
    manager->ToggleAudioSource();
    EXPECT_FALSE(music->Enabled());
    EXPECT_FALSE(sound->Enabled());
    manager->PlayMusic(MusicId::Home);
    manager->PlaySound(SoundId::Popup);
    // Neither call is recorded, and neither is kept for later: the list is still empty once the
    // sources are enabled again.
    EXPECT_EQ(Heard(), Lines{});

    GameData::Instance()->IsAudioEnabled = true;
    manager->ToggleAudioSource();
    EXPECT_TRUE(music->Enabled());
    EXPECT_TRUE(sound->Enabled());
    EXPECT_EQ(Heard(), Lines{});  // music only from the next PlayMusic on
    manager->PlayMusic(MusicId::Home);
    manager->PlaySound(SoundId::Popup);
    EXPECT_EQ(Heard(), (Lines{"play Music home loop", "shot Sound popup"}));
}

TEST_F(AudioManagerTest, MusicSetToStartWhenEnabledResumesAtOnce) {
    music->playOnEnable = true;
    GameData::Instance()->IsAudioEnabled = false;
    manager->ToggleAudioSource();
    manager->PlayMusic(MusicId::Home);  // dropped, but the track is chosen
    GameData::Instance()->IsAudioEnabled = true;
    // Initialize applies the record's switch too. Enabling the source is what starts the chosen
    // track here, as no PlayMusic follows.
    manager->Initialize();
    EXPECT_EQ(Heard(), Lines{"play Music home loop"});
}

TEST_F(AudioManagerTest, ATimedLoopEndsAfterItsDurationOrAtTheNextOneShot) {
    // The second argument is a duration in seconds. With it the clip is played as a loop on the
    // source itself, so it is recorded as "play ... loop" and not as a shot.
    manager->PlaySound(SoundId::Popup, 2);
    EXPECT_TRUE(sound->Loop());
    h.StepSeconds(2.1);
    EXPECT_FALSE(sound->Loop());
    EXPECT_EQ(Heard(), (Lines{"play Sound popup loop", "stop Sound"}));

    AudioSystem::Current()->ClearRecorded();
    manager->PlaySound(SoundId::Popup, 2);
    h.StepSeconds(0.5);
    // Half a second into the loop, the click first ends it and then sounds, hence the stop ahead
    // of the shot.
    manager->PlaySound(SoundId::ClickButton);
    EXPECT_FALSE(sound->Loop());
    EXPECT_FALSE(sound->IsPlaying());
    // This reaches 2.5 seconds after the loop began, past its 2-second end, and must add no second
    // stop.
    h.StepSeconds(2);  // the scheduled stop finds no loop
    EXPECT_EQ(Heard(), (Lines{"play Sound popup loop", "stop Sound", "shot Sound click"}));
}

TEST_F(AudioManagerTest, MissingClipsAndOutputsAreLoggedAndPlayNothing) {
    manager->PlayMusic(MusicId::Lose);
    manager->PlaySound(SoundId::True);
    EXPECT_TRUE(h.Log().Contains(LogLevel::Error, "There is no clip for the music Lose"));
    EXPECT_TRUE(h.Log().Contains(LogLevel::Error, "There is no clip for the sound True"));
    // The click does have a clip, so the output is the one thing lacking in this call.
    manager->soundSource.Reset();
    manager->PlaySound(SoundId::ClickButton);
    EXPECT_TRUE(h.Log().Contains(LogLevel::Error, "The audio manager has no sound output"));
    EXPECT_EQ(Heard(), Lines{});
}

TEST_F(AudioManagerTest, WithoutARecordTheSwitchIsLeftAlone) {
    GameData::SetInstance(nullptr);
    manager->ToggleAudioSource();
    // The sources start out enabled and must stay so: the failed lookup is logged and does not
    // count as "off".
    EXPECT_TRUE(music->Enabled());
    EXPECT_TRUE(h.Log().Contains(LogLevel::Error, "Instance is null"));
}

TEST(VibrationManager, FollowsTheRecordsSwitch) {
    et::Harness h;
    auto record = std::make_shared<GameData>();
    GameData::SetInstance(record);
    HapticsSystem& haptics = *HapticsSystem::Current();

    VibrationManager::Instance().Vibrate(HapticKind::Success);
    // No toggle follows this change, yet the next Vibrate is dropped: the record is consulted at
    // the call.
    record->IsVibrationEnabled = false;
    VibrationManager::Instance().Vibrate(HapticKind::Failure);
    EXPECT_EQ(haptics.Played(), std::vector<HapticKind>{HapticKind::Success});

    // Only now does the record's "off" reach the haptics system itself.
    VibrationManager::Instance().Initialize();
    EXPECT_FALSE(haptics.IsEnabled());
    record->IsVibrationEnabled = true;
    VibrationManager::Instance().ToggleVibration();
    EXPECT_TRUE(haptics.IsEnabled());
    GameData::SetInstance(nullptr);
}

}  // namespace
