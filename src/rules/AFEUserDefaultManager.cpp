/*
 * Holds the sound and music switches in one shared object and gives the rest of the game its
 * helpers for stored numbers. The flags are loaded from the store when the object is first asked
 * for, written back by saveSoundSetting, and refreshed by takeInSwitches when the store reports a
 * change made elsewhere. Sound effects pass through the sound flag before they reach the audio
 * device.
 */
#include "rules/AFEUserDefaultManager.h"

#include <algorithm>

#include "fw/Audio.h"
#include "fw/Log.h"
#include "fw/Notification.h"
#include "fw/Store.h"
#include "rules/Themes.h"

namespace {
AFEUserDefaultManager* s_instance = nullptr;
const char* const kSoundKey = "fdawef";
const char* const kMusicKey = "fwqewe";
const char* const kMaxLevelKey = "maxlevelpop";
}  // namespace

AFEUserDefaultManager* AFEUserDefaultManager::sharedAFEUserDefaultManager() {
    if (!s_instance) {
        s_instance = new AFEUserDefaultManager();
        s_instance->init();
    }
    return s_instance;
}

void AFEUserDefaultManager::resetForTests() {
    if (s_instance) s_instance->release();
    s_instance = nullptr;
}

AFEUserDefaultManager::~AFEUserDefaultManager() = default;

bool AFEUserDefaultManager::init() {
    fw::Store& store = fw::Store::instance();
    // These two tests hand the store its rules by key: isProgressKey for values where the higher
    // one is kept, isLiveStateKey for values each copy keeps as its own.
    store.setKeepsHigher(isProgressKey);
    store.setKeepsOwn(isLiveStateKey);
    store.setOnChangedElsewhere([](const std::set<std::string>& keys) {
        // The callback stays registered after resetForTests has cleared the instance, hence the
        // null check.
        if (s_instance && (keys.count(kSoundKey) || keys.count(kMusicKey))) s_instance->takeInSwitches();
    });
    loadSettingFromUserDefault();
    return true;
}

// Another copy of the game switched sound or music: this one follows at once, and the screens show it.
void AFEUserDefaultManager::takeInSwitches() {
    fw::Store& store = fw::Store::instance();
    const bool music = store.getBool(kMusicKey, true);
    m_soundOn = store.getBool(kSoundKey, true);
    // Music is paused or resumed only on a real change; sound needs no such step, as its flag is
    // read at each effect.
    if (music != m_musicOn) {
        m_musicOn = music;
        if (music)
            fw::Audio::resumeBackgroundMusic();
        else
            fw::Audio::pauseBackgroundMusic();
    }
    // Posted after both flags are updated, so observers read the new values.
    fw::NotificationCenter::instance().post(kSwitchesChanged);
}

void AFEUserDefaultManager::loadSettingFromUserDefault() {
    fw::Store& store = fw::Store::instance();
    m_soundOn = store.getBool(kSoundKey, true);
    m_musicOn = store.getBool(kMusicKey, true);
    m_curTheme = getMaxTheme();
    fw::log("loading sound setting from UserDefault");
}

// Only the switch the player changed is written: the other one may have been switched since in another
// copy of the game, and this copy's flag for it is then stale (the flush brings the new value in).
void AFEUserDefaultManager::saveSoundSetting(bool sound, bool music) {
    fw::Store& store = fw::Store::instance();
    // The comparisons must come before the flags are overwritten, or no change would be seen and
    // nothing written.
    if (sound != m_soundOn) store.setBool(kSoundKey, sound);
    if (music != m_musicOn) store.setBool(kMusicKey, music);
    m_soundOn = sound;
    m_musicOn = music;
    store.flush();
}

int AFEUserDefaultManager::getMaxLevel() {
    int level = readStoredInt(kMaxLevelKey, 0);
    // A missing key reads as 0, so the first call stores level 1.
    if (level == 0) {
        writeStoredInt(kMaxLevelKey, 1);
        level = 1;
    }
    // One past the last level is a permitted value. With 75 as the last level, a stored 90 returns
    // 76, and getMaxTheme brings that back to 75 before asking for a theme.
    return std::clamp(level, 1, highestMaxLevel());
}

int AFEUserDefaultManager::getMaxTheme() { return themes::themeOfLevel(std::min(getMaxLevel(), themes::lastLevel())); }

void playSoundEffect(const std::string& file) {
    if (AFEUserDefaultManager::sharedAFEUserDefaultManager()->m_soundOn) fw::Audio::playEffect(file);
}

void playButtonSound() { playSoundEffect("sound/buttonsnd.mp3"); }

int readStoredInt(const std::string& key, int defaultValue) { return fw::Store::instance().getInt(key, defaultValue); }

void writeStoredInt(const std::string& key, int value) {
    fw::Store& store = fw::Store::instance();
    store.setInt(key, value);
    store.flush();
}

// Unlike writeStoredInt this does not flush; that is left to a later call.
void keepStoredInt(const std::string& key, int value) { fw::Store::instance().setInt(key, value); }

int highestMaxLevel() { return themes::lastLevel() + 1; }

int readStoredScore(const std::string& key) { return std::max(readStoredInt(key, 0), 0); }

int readStoredStars(const std::string& key) { return std::clamp(readStoredInt(key, 0), 0, kMostStars); }

bool isLiveStateKey(const std::string& key) { return key == "highcol"; }

bool isProgressKey(const std::string& key) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    auto startsWith = [&](const char* prefix) { return key.rfind(prefix, 0) == 0; };
    return key == kMaxLevelKey || startsWith("levelscore") || startsWith("xinxinnumber");
}
