// The settings singleton and the store rules it owns.
#include <gtest/gtest.h>

#include "game/GameTestSupport.h"
#include "rules/AFEUserDefaultManager.h"
#include "rules/Themes.h"

namespace {

using gametest::GameTest;
using SettingsStore = GameTest;

// Runs the settings singleton against the test store: defaults on first use, the highest level and
// the theme derived from it, and the sound switches. Tests prepare the store directly, call the
// singleton, then look at the store, the log or the recorded effects. Resetting the singleton
// stands for a new run of the game, as the store keeps its values.
TEST_F(SettingsStore, FreshStore) {
    AFEUserDefaultManager* m = AFEUserDefaultManager::sharedAFEUserDefaultManager();
    EXPECT_TRUE(m->m_soundOn);
    EXPECT_TRUE(m->m_musicOn);
    EXPECT_EQ(m->m_curTheme, 1);
    // The first read of the highest level stores 1.
    EXPECT_EQ(store().getInt("maxlevelpop", -1), 1);
    EXPECT_TRUE(logHas("loading sound setting from UserDefault"));
    EXPECT_EQ(AFEUserDefaultManager::sharedAFEUserDefaultManager(), m);
}

TEST_F(SettingsStore, MaxLevelAtZeroBehavesLikeAFreshStore) {
    store().setInt("maxlevelpop", 0);
    // Taken before the singleton is first used, so the correction of 0 to 1 must be flushed as
    // well as written.
    const uint64_t flushes = store().flushCount();
    EXPECT_EQ(AFEUserDefaultManager::sharedAFEUserDefaultManager()->getMaxLevel(), 1);
    EXPECT_EQ(store().getInt("maxlevelpop", -1), 1);
    EXPECT_GT(store().flushCount(), flushes);
    EXPECT_EQ(AFEUserDefaultManager::sharedAFEUserDefaultManager()->getMaxTheme(), 1);
}

TEST_F(SettingsStore, MaxThemeBands) {
    // Past the last level: the last theme.
    const std::pair<int, int> cases[] = {{1, 1},
                                         {25, 1},
                                         {26, 2},
                                         {50, 2},
                                         {51, 3},
                                         {themes::lastLevel(), themes::count()},
                                         {themes::lastLevel() + 1, themes::count()}};
    for (auto [level, theme] : cases) {
        // The store is changed behind the same singleton on each pass, so getMaxTheme has to
        // follow the stored level and not one remembered from an earlier pass.
        store().setInt("maxlevelpop", level);
        EXPECT_EQ(AFEUserDefaultManager::sharedAFEUserDefaultManager()->getMaxTheme(), theme) << level;
    }
}

TEST_F(SettingsStore, SoundSwitchesAreStoredAndSilenceEffects) {
    AFEUserDefaultManager* m = AFEUserDefaultManager::sharedAFEUserDefaultManager();
    // Sound goes off while music keeps its default of on, so only the sound key may appear in the
    // store.
    m->saveSoundSetting(false, true);
    EXPECT_FALSE(store().getBool("fdawef", true));
    EXPECT_FALSE(store().has("fwqewe")) << "only the switch the player changed is written";
    playSoundEffect("sound/shoot.mp3");
    playButtonSound();
    EXPECT_TRUE(effects().empty());
    m->saveSoundSetting(true, false);
    playButtonSound();
    // Exactly one entry: the sounds asked for while muted were dropped, not kept for later.
    EXPECT_EQ(effects(), std::vector<std::string>{"sound/buttonsnd.mp3"});
    // A new run reads the switches back.
    AFEUserDefaultManager::resetForTests();
    EXPECT_TRUE(AFEUserDefaultManager::sharedAFEUserDefaultManager()->m_soundOn);
    // Music was changed by the second save, so its key is in the store by now.
    EXPECT_FALSE(AFEUserDefaultManager::sharedAFEUserDefaultManager()->m_musicOn);
}

}  // namespace
