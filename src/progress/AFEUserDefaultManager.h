// The settings singleton: the sound-effects switch, the music switch and the current theme, loaded once
// from the store and kept for the whole run. Also the one "maxlevelpop" read rule every screen shares, and
// the helpers that play a sound effect only while effects are switched on.
#pragma once

#include <string>

#include "fw/Ref.h"

class AFEUserDefaultManager : public fw::Ref {
public:
    // The instance; made (and loaded from the store) on the first call, never destroyed.
    static AFEUserDefaultManager* sharedAFEUserDefaultManager();

    bool m_soundOn = true;
    bool m_musicOn = true;
    int m_curTheme = 1;

    ~AFEUserDefaultManager() override;
    virtual bool init();
    void loadSettingFromUserDefault();
    void saveSoundSetting(bool sound, bool music);
    // The switches as another copy of the game stored them: music paused or resumed to match, and
    // kSwitchesChanged posted for the screens that show them.
    void takeInSwitches();
    static constexpr const char* kSwitchesChanged = "settings.switchesChanged";
    // "maxlevelpop", written as 1 (and flushed) when it holds 0.
    int getMaxLevel();
    // The theme of the max level (the last theme once every level is won).
    int getMaxTheme();

    // Forgets the instance (tests only: the next call loads the store afresh).
    static void resetForTests();

private:
    AFEUserDefaultManager() = default;
};

// Plays an effect if, at this moment, sound effects are switched on.
void playSoundEffect(const std::string& file);
// "sound/buttonsnd.mp3" under the same rule: the first step of every button and Back-key handler.
void playButtonSound();

// Store accessors shared by the screens: a read passes the default, a write is flushed at once; a kept
// value waits for the caller's flush (several values stored in one go).
int readStoredInt(const std::string& key, int defaultValue = 0);
void writeStoredInt(const std::string& key, int value);
void keepStoredInt(const std::string& key, int value);

// Stored values are held to their meaningful ranges where they are read, so a damaged or hand-edited
// store can neither lock every level nor show an empty list nor overflow a sum.
int highestMaxLevel();  // "maxlevelpop" after the last level is won: one past it
constexpr int kMostStars = 3;
int readStoredScore(const std::string& key);  // "levelscore%d": 0 or more
int readStoredStars(const std::string& key);  // "xinxinnumber%d": 0 to 3

// The keys whose value is the player's progress: when two copies of the game save, the higher one stays.
bool isProgressKey(const std::string& key);
// The keys that describe the level this copy is playing ("highcol"): never taken from another copy.
bool isLiveStateKey(const std::string& key);
