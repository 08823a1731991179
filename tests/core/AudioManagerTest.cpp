/*
 * Drives an AudioManager through its buttons and methods and reads the outcome from its audio
 * sources, the sound toggle's images, the haptic counters and the stored "Setting" record. A test
 * that needs a stored record writes it before Build, because the manager takes its settings over
 * while starting, and then runs a frame before checking the music. The store, the haptic counters
 * and UiManager::bIsUiOn are shared by the whole process, so they are reset for each test.
 */
#include "core/AudioManager.h"

#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioClips.h"
#include "audio/Haptics.h"
#include "core/GameManager.h"
#include "core/UiManager.h"
#include "player/PlayerController.h"
// The player's header only declares the types it refers to; creating one needs them whole.
#include "core/SmoothCounter.h"
#include "items/ItemBatchHandler.h"
#include "physics/Rigidbody.h"
#include "player/AnimationController.h"
#include "player/FloatingJoystick.h"
#include "scene/GameObject.h"
#include "storage/KeyValueStore.h"
#include "support/EngineFixture.h"
#include "util/Random.h"

namespace {

// Short clips of our own, so no built-in music has to be synthesised.
void AddClip(const std::string& name) {
    // The clip registry outlives a single test, so later SetUp calls find the names already there
    // and add nothing.
    if (!AudioClips::Has(name)) AudioClips::Add(AudioClip::FromSamples(name, std::vector<float>(4410, 0.1f), 1));
}

class AudioManagerTest : public EngineTest {
protected:
    KeyValueStore& store = KeyValueStore::Instance();
    AudioManager* audio = nullptr;
    AudioSource* music = nullptr;
    AudioSource* effects = nullptr;
    Image* soundFill = nullptr;
    Transform* soundKnob = nullptr;
    Transform* soundOn = nullptr;
    Transform* soundOff = nullptr;
    Button* soundBtn = nullptr;
    Button* musicBtn = nullptr;
    GameObject* joystickPanel = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        store.Close();
        store.DeleteAll();
        Haptics::SetEnabled(true);
        Haptics::ResetCounts();
        for (const char* n : {"core_track_a", "core_track_b", "core_track_c", "core_drop", "core_tut"}) AddClip(n);
        UiManager::bIsUiOn = false;
    }
    void TearDown() override {
        store.DeleteAll();
        UiManager::bIsUiOn = false;
        EngineTest::TearDown();
    }

    AudioSource* Source(const char* name) {
        auto* s = scene().CreateObject(name)->AddComponent<AudioSource>();
        // Music found playing was therefore started by the manager and not by the source itself.
        s->playOnAwake = false;
        return s;
    }
    // The audio manager with its sources, toggles and settings panel, a hub, a HUD manager and
    // a player with a joystick panel, woken together as at a scene load.
    void Build() {
        scene().BeginBatch();
        scene().CreateObject("GameManager")->AddComponent<GameManager>();
        auto* ui = scene().CreateObject("Ui")->AddComponent<UiManager>();
        ui->popUpDuraction = 0.2f;
        joystickPanel = scene().CreateObject("JoystickPanel");
        auto* player = scene().CreateObject("Player")->AddComponent<PlayerController>();
        player->playerControllerData.joystickPanel = joystickPanel->transform();
        player->SetEnabled(false);  // only its joystick panel matters here

        audio = scene().CreateObject("AudioManager")->AddComponent<AudioManager>();
        audio->musicSource = music = Source("Music");
        audio->effectsSource = effects = Source("Effects");
        audio->bgAudioClips = {"core_track_a", "core_track_b", "core_track_c"};
        audio->ItemDropClip = "core_drop";
        // This name is not registered, so that OnCashirBill meets a missing clip.
        audio->cashierClip = "no_such_clip";
        audio->soundImg = soundFill = scene().CreateObject("SoundFill")->AddComponent<Image>();
        // Starts between the two end values 0 and 1, so reaching either one proves that the
        // manager set it.
        soundFill->fillAmount = 0.5f;
        audio->soundCircleImg = soundKnob = scene().CreateObject("SoundKnob")->transform();
        audio->soundOnText = soundOn = scene().CreateObject("SoundOn")->transform();
        audio->soundOffText = soundOff = scene().CreateObject("SoundOff")->transform();
        audio->soundBtn = soundBtn = scene().CreateObject("SoundBtn")->AddComponent<Button>();
        audio->musicBtn = musicBtn = scene().CreateObject("MusicBtn")->AddComponent<Button>();
        GameObject* background = scene().CreateObject("SettingBackground");
        audio->settingBackgroundPanel = background;
        audio->settingPanel = scene().CreateObject("SettingPanel", background->transform());
        audio->settingBtn = scene().CreateObject("SettingBtn")->AddComponent<Button>();
        audio->settingCloseBtn = scene().CreateObject("SettingCloseBtn")->AddComponent<Button>();
        background->SetActive(false);
        scene().EndBatch();
    }
    // Gives an empty string both without a clip and with a stopped one, so the tests can treat
    // either as silence.
    std::string MusicPlaying() {
        auto c = music->clip();
        return c && music->isPlaying() ? c->name() : "";
    }
};

// Replays the random sequence: seed 21, draw twice and note the second number, then seed 21 again
// so the manager draws the same two. Range(0, 3) gives 0, 1 or 2, an index into the three tracks.
// The first pick is replaced by the second, which explains the two taps. Any further draw during
// start-up would shift the sequence and break this test.
TEST_F(AudioManagerTest, FirstStartTurnsBothOnPlaysTheSecondPickAndSavesAtPause) {
    Random::Seed(21);
    Random::Range(0, 3);
    const int second = Random::Range(0, 3);
    Random::Seed(21);
    Build();
    EXPECT_EQ(AudioManager::instance.Get(), audio);
    EXPECT_EQ(audio->gameObject()->scene(), &Engine::Get().persistentScene()) << "survives scene loads";
    Frame();
    EXPECT_EQ(MusicPlaying(), audio->bgAudioClips[static_cast<std::size_t>(second)]);
    EXPECT_EQ(Haptics::PlayCount(HapticPreset::LightImpact), 2u) << "one tap for each track started";
    EXPECT_FALSE(store.HasKey("Setting")) << "written at the first pause";

    // Lets the toggle reach its end state. With sound on, the fill is 1 and the knob stands at
    // +58, while the soundOn label is shrunk to nothing and soundOff is shown at full size; with
    // sound off it is the reverse.
    RunFor(0.3f);
    EXPECT_EQ(soundFill->fillAmount, 1.0f);
    EXPECT_EQ(soundKnob->localPosition().x, 58.0f);
    EXPECT_EQ(soundOn->localScale(), glm::vec3(0.0f));
    EXPECT_EQ(soundOff->localScale(), glm::vec3(1.0f));

    Engine::Get().SendApplicationPause(true);
    EXPECT_EQ(store.GetString("Setting"), R"({"bIsSoundOn":true,"bIsMusicOn":true})");
}

TEST_F(AudioManagerTest, StoredSettingsAreAppliedAndTogglesSaveOnlyOnQuit) {
    store.SetString("Setting", R"({"bIsSoundOn":false,"bIsMusicOn":false})");
    Build();
    Frame();
    RunFor(0.3f);
    EXPECT_FALSE(audio->settingData.bIsSoundOn);
    EXPECT_EQ(MusicPlaying(), "");
    EXPECT_EQ(soundFill->fillAmount, 0.0f);
    EXPECT_EQ(soundKnob->localPosition().x, -58.0f);
    EXPECT_EQ(soundOn->localScale(), glm::vec3(1.0f));
    EXPECT_EQ(soundOff->localScale(), glm::vec3(0.0f));
    EXPECT_EQ(Haptics::TotalPlayCount(), 0u);

    // All three ways of playing an effect have to respect the setting, including the taps that go
    // with it.
    audio->OnItemDrop();
    audio->PlayAudioClip("core_drop");
    audio->PlayTutAudio("core_tut");
    EXPECT_EQ(effects->voiceCount(), 0) << "no effect while sound is off";
    EXPECT_EQ(Haptics::TotalPlayCount(), 0u) << "and no tap";

    // Both switches together give one tap, which comes from the track that starts; switching sound
    // on adds none.
    soundBtn->onClick();
    musicBtn->onClick();
    EXPECT_TRUE(audio->settingData.bIsSoundOn);
    EXPECT_NE(MusicPlaying(), "") << "switching music on starts a track";
    EXPECT_EQ(Haptics::PlayCount(HapticPreset::LightImpact), 1u);
    EXPECT_EQ(store.GetString("Setting"), R"({"bIsSoundOn":false,"bIsMusicOn":false})") << "nothing saved yet";

    audio->OnItemDrop();
    EXPECT_EQ(effects->voiceCount(), 1);
    EXPECT_EQ(Haptics::PlayCount(HapticPreset::LightImpact), 2u);
    // Both counts stay where the item drop left them, so a missing clip costs the tap as well as
    // the sound.
    audio->OnCashirBill();
    EXPECT_EQ(effects->voiceCount(), 1) << "a missing clip is skipped";
    EXPECT_EQ(Haptics::PlayCount(HapticPreset::LightImpact), 2u);

    Engine::Get().SendApplicationQuit();
    EXPECT_EQ(store.GetString("Setting"), R"({"bIsSoundOn":true,"bIsMusicOn":true})");
}

// The baseline is taken after the start-up taps. Off and on together must add exactly one, so
// switching off is silent. The track's name is not compared, because the random pick may be the
// same track again.
TEST_F(AudioManagerTest, MusicOffAndOnStartsANewTrackWithATap) {
    Build();
    Frame();
    const std::size_t taps = Haptics::TotalPlayCount();
    musicBtn->onClick();
    EXPECT_EQ(MusicPlaying(), "");
    musicBtn->onClick();
    EXPECT_NE(MusicPlaying(), "");
    EXPECT_EQ(Haptics::TotalPlayCount(), taps + 1);
}

// A record with one wrong type is rejected as a whole: in the third case music stays on although
// the record says false. A record that merely lacks a member is accepted without a report, so in
// the fourth case music goes off and sound keeps its starting value, true.
TEST_F(AudioManagerTest, ABrokenSettingsRecordIsReportedAndBothStayOn) {
    struct Case {
        const char* stored;
        bool reported, sound, music;
    } cases[] = {
        {"{\"bIsSoundOn\":tru", true, true, true},
        {"[true,false]", true, true, true},
        {R"({"bIsSoundOn":"yes","bIsMusicOn":false})", true, true, true},
        {R"({"bIsMusicOn":false})", false, true, false},  // a missing member keeps its value
    };
    for (const Case& c : cases) {
        store.SetString("Setting", c.stored);
        // An unrelated record shows that a broken settings record does not cost the player other
        // saved data.
        store.SetString("Save_Other", "kept");
        Log::Capture log;
        // Every case builds another set of objects in the same test. The checks use audio, which
        // Build points at the newest manager, and not AudioManager::instance.
        Build();
        Frame();
        EXPECT_EQ(audio->settingData.bIsSoundOn, c.sound) << c.stored;
        EXPECT_EQ(audio->settingData.bIsMusicOn, c.music) << c.stored;
        EXPECT_EQ(log.ContainsSubstring("Saved settings \"Setting\""), c.reported) << c.stored;
        EXPECT_EQ(store.GetString("Save_Other"), "kept");
    }
}

// Opening takes effect at once: the background shows, the joystick panel is hidden and bIsUiOn is
// set. On closing, the joystick panel is back at once, but the settings panel and bIsUiOn are
// checked only after half a second, which leaves the closing time to finish.
TEST_F(AudioManagerTest, SettingsButtonOpensAndClosesThePanel) {
    Build();
    Frame();
    GameObject* background = audio->settingBackgroundPanel.Get();
    audio->settingBtn->onClick();
    EXPECT_TRUE(background->activeSelf());
    EXPECT_FALSE(joystickPanel->activeSelf());
    EXPECT_TRUE(UiManager::bIsUiOn);
    // Lets the opening finish, so that closing does not start in the middle of it.
    RunFor(0.5f);
    audio->settingCloseBtn->onClick();
    EXPECT_TRUE(joystickPanel->activeSelf());
    RunFor(0.5f);
    EXPECT_FALSE(audio->settingPanel->activeSelf());
    EXPECT_FALSE(UiManager::bIsUiOn);
}

}  // namespace
