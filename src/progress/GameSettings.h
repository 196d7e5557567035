// The player's settings beyond the two old switches: how loud the music and the effects play, the
// window's fullscreen, and calm effects. Kept in the store under keys of their own; the two switches
// (AFEUserDefaultManager) stay what they were and always agree with the volumes: a volume of 0 is the
// switch off, any other volume is the switch on at that level.
#pragma once

namespace gamesettings {

constexpr int kVolumeStep = 10;             // the sliders move in steps of 10 %
constexpr int kFullVolume = 100;            // percent
constexpr float kStarStartScale = 50.f;     // the win panel's stars fly in from this size
constexpr float kCalmStarStartScale = 3.f;  // ... and from at most this one with calm effects

// Store keys: the level each volume plays at while it is switched on (10 to 100), and the two switches.
extern const char* const kMusicVolumeKey;    // "musicvolume"
extern const char* const kEffectsVolumeKey;  // "soundvolume"
extern const char* const kFullscreenKey;     // "fullscreen"
extern const char* const kCalmEffectsKey;    // "calmeffects"

// A stored level held to a whole step from 10 to 100 (anything else, a damaged store, reads as full).
int heldVolume(int stored);

// What the sliders show: 0 while switched off, else the stored level.
int musicVolume();
int effectsVolume();
// Move a slider (to the nearest step, 0 to 100): a level above 0 is stored and switches on, 0 switches
// off and keeps the level for the next time it is switched on. The device hears the new level at once.
// Returns whether the switch changed (the caller starts or stops the music for it).
bool setMusicVolume(int percent);
bool setEffectsVolume(int percent);

bool calmEffects();
void setCalmEffects(bool calm);

// The window's fullscreen, on a platform that has one (the desktop).
bool hasFullscreen();
bool fullscreen();
void setFullscreen(bool on);

// At launch: the stored volumes reach the device (only those below full, so a device that starts at full
// hears nothing it does not need), and the stored fullscreen the window.
void applyStoredSettings();

// What calm effects change: the win panel's stars start smaller, the ceiling does not tremble.
float winStarStartScale();
bool ceilingTrembles();

}  // namespace gamesettings
