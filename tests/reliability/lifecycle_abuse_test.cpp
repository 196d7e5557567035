// Lifecycle abuse: the application sent to the background and back 1,000 times, at random frames, during
// play, with the pause panel up, under the level-complete and level-failed overlays and on the menus,
// while levels are being won.
//
// After every return: nothing crashed; the progress (the highest open level and each level's stars)
// never went down and is on disk as it is in memory; and the music, told from the recording audio
// device's operations, is silent whenever the application is in the background or the game is paused,
// and plays again when play resumes.
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "ReliabilitySupport.h"
#include "fw/automation/Recording.h"
#include "screens/ControlLayer.h"
#include "screens/GameScene.h"
#include "screens/LevelSelectLayer.h"
#include "screens/StartLayer.h"

using reliability::GameSession;

namespace {

// Whether the music plays after the operations recorded so far.
bool musicPlaying(const fw::automation::RecordingAudio& audio) {
    bool loaded = false, paused = false;
    for (const auto& r : audio.records()) {
        if (r.op == "playMusic") {
            loaded = true;
            paused = false;
        } else if (r.op == "stopMusic") {
            loaded = false;
        } else if (r.op == "pauseMusic") {
            paused = true;
        } else if (r.op == "resumeMusic") {
            paused = false;
        }
    }
    return loaded && !paused;
}

bool isProgressKey(const std::string& key) { return key == "maxlevelpop" || key.rfind("xinxinnumber", 0) == 0; }

enum class Place { Play, Paused, Complete, Failed, Menus };
const char* placeName(Place p) {
    switch (p) {
        case Place::Play: return "play";
        case Place::Paused: return "pause";
        case Place::Complete: return "level complete";
        case Place::Failed: return "level failed";
        case Place::Menus: return "menus";
    }
    return "?";
}

}  // namespace

TEST(LifecycleAbuse, ThousandTripsToTheBackground) {
    const char* seedText = std::getenv("QV_LIFECYCLE_SEED");
    const unsigned seed = seedText ? unsigned(std::atoi(seedText)) : 2024u;
    GameSession session(QV_RESOURCES);
    ASSERT_TRUE(session.launched());
    fw::automation::RecordingAudio& audio = *session.devices().audio;
    fw::Director& director = fw::Director::instance();
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };

    std::map<std::string, int> best;  // the highest value each progress key has had
    int level = 1, trips = 0, wins = 0;
    std::map<Place, int> tripsAt;

    while (trips < 1000) {
        // Go somewhere, the way the player would get there.
        Place place = Place(pick(5));
        GameScene* game = nullptr;
        if (place == Place::Menus) {
            ASSERT_TRUE(GameSession::show(pick(2) ? LevelSelectLayer::scene(1 + pick(3)) : StartLayer::scene()));
        } else {
            game = GameScene::create(level);
            ASSERT_TRUE(GameSession::show(game)) << "level " << level;
            GameSession::frames(pick(40));
            if (place == Place::Paused) {
                GameSession::tap(385, 676);
                GameSession::frames(30);
                ASSERT_TRUE(director.isPaused()) << "the pause panel did not stop the game";
            } else if (place == Place::Complete) {
                game->levelCompleteFun();
                ++wins;
                if (level < 75) ++level;
            } else if (place == Place::Failed) {
                game->levelFailedFun();
            }
        }
        // Leave and come back a few times here, at random frames.
        for (int k = 4 + pick(12); k > 0 && trips < 1000; --k, ++trips) {
            SCOPED_TRACE(std::string("trip ") + std::to_string(trips) + " at " + placeName(place) + " (seed " +
                         std::to_string(seed) + ")");
            GameSession::frames(pick(30));
            GameSession::push(fw::InputEvent::Type::Background);
            GameSession::frames(1 + pick(8));
            ASSERT_FALSE(musicPlaying(audio)) << "music plays in the background";
            GameSession::push(fw::InputEvent::Type::Foreground);
            GameSession::frames(1 + pick(3));
            ++tripsAt[place];
            if (director.isPaused() || ControlLayer::isPausePanelShown()) {
                ASSERT_FALSE(musicPlaying(audio)) << "music plays while the game is paused";
            }
            if (place == Place::Play) {
                ASSERT_TRUE(musicPlaying(audio)) << "the music did not come back";
            }
            ASSERT_EQ(place == Place::Paused, director.isPaused());

            for (const auto& entry : fw::Store::instance().values()) {
                if (!isProgressKey(entry.first)) continue;
                int v = fw::Store::instance().getInt(entry.first);
                int& b = best[entry.first];
                ASSERT_GE(v, b) << entry.first << " went down";
                b = v;
            }
            for (const auto& entry : best) {
                ASSERT_TRUE(fw::Store::instance().has(entry.first)) << entry.first << " lost";
            }
        }
        if (place == Place::Paused) {
            GameSession::back();  // Continue, so the next place starts from a running game
            GameSession::frames(40);
        }
        GameSession::settle();
    }

    EXPECT_GT(wins, 10);
    EXPECT_GE(best["maxlevelpop"], wins);
    for (const auto& entry : tripsAt) EXPECT_GT(entry.second, 100) << placeName(entry.first);
    // What is in memory is on disk.
    std::optional<std::string> text = session.devices().store->load();
    ASSERT_TRUE(text);
    std::map<std::string, fw::Store::Value> onDisk;
    ASSERT_TRUE(fw::Store::parse(*text, onDisk));
    for (const auto& entry : best) {
        ASSERT_TRUE(onDisk.count(entry.first)) << entry.first;
        EXPECT_EQ(onDisk[entry.first].i, fw::Store::instance().getInt(entry.first)) << entry.first;
    }
}
