// The configuration table of the host's requests, and the built-in values from the build settings.
#include "bridge/BridgeConfig.h"

#include "bridge/AFEUtility.h"

// The settings come from src/bridge/BridgeConfig.cmake as compile definitions of this file only.
#if !defined(QV_BRIDGE_STORE_FLAVOUR) || !defined(QV_BRIDGE_IDENTIFIER_WORD) || !defined(QV_BRIDGE_LIST_HOST) || \
    !defined(QV_BRIDGE_NOTICE_HOST) || !defined(QV_BRIDGE_KEY_65556) || !defined(QV_BRIDGE_KEY_65557) ||         \
    !defined(QV_BRIDGE_KEY_65562) || !defined(QV_BRIDGE_KEY_65572) || !defined(QV_BRIDGE_TEXT_65556) ||          \
    !defined(QV_BRIDGE_TEXT_65557) || !defined(QV_BRIDGE_TEXT_65562) || !defined(QV_BRIDGE_TEXT_65572_PLAY) ||   \
    !defined(QV_BRIDGE_TEXT_65572_AMAZON) || !defined(QV_BRIDGE_TEXT_65573_PLAY) ||                              \
    !defined(QV_BRIDGE_TEXT_65573_AMAZON) || !defined(QV_BRIDGE_TEXT_65577)
#error "the host bridge settings are missing: the build includes src/bridge/BridgeConfig.cmake for this file"
#endif

// unscramble takes the key as one byte, so a larger setting would be narrowed to a different key;
// these checks stop the build instead.
static_assert(QV_BRIDGE_KEY_65556 >= 0 && QV_BRIDGE_KEY_65556 <= 255, "QV_BRIDGE_KEY_65556 is one byte");
static_assert(QV_BRIDGE_KEY_65557 >= 0 && QV_BRIDGE_KEY_65557 <= 255, "QV_BRIDGE_KEY_65557 is one byte");
static_assert(QV_BRIDGE_KEY_65562 >= 0 && QV_BRIDGE_KEY_65562 <= 255, "QV_BRIDGE_KEY_65562 is one byte");
static_assert(QV_BRIDGE_KEY_65572 >= 0 && QV_BRIDGE_KEY_65572 <= 255, "QV_BRIDGE_KEY_65572 is one byte");

// The answer to an unknown id is a non-empty text, so a test for emptiness does not detect it.
const char* const kBridgeConfigMissing = "ERROR:OOPS!empty";

// The table is filled on the first call and then shared: the language makes that initialisation
// run once even with several threads, and the reference stays good until the program ends.
const BridgeConfig& builtInBridgeConfig() {
    static const BridgeConfig config = [] {
        BridgeConfig c;
        c.storeFlavour = QV_BRIDGE_STORE_FLAVOUR;
        c.identifierWord = QV_BRIDGE_IDENTIFIER_WORD;
        c.listHost = QV_BRIDGE_LIST_HOST;
        c.noticeHost = QV_BRIDGE_NOTICE_HOST;
        c.key65556 = QV_BRIDGE_KEY_65556;
        c.key65557 = QV_BRIDGE_KEY_65557;
        c.key65562 = QV_BRIDGE_KEY_65562;
        c.key65572 = QV_BRIDGE_KEY_65572;
        c.text65556 = QV_BRIDGE_TEXT_65556;
        c.text65557 = QV_BRIDGE_TEXT_65557;
        c.text65562 = QV_BRIDGE_TEXT_65562;
        c.text65572Play = QV_BRIDGE_TEXT_65572_PLAY;
        c.text65572Amazon = QV_BRIDGE_TEXT_65572_AMAZON;
        c.text65573Play = QV_BRIDGE_TEXT_65573_PLAY;
        c.text65573Amazon = QV_BRIDGE_TEXT_65573_AMAZON;
        c.text65577 = QV_BRIDGE_TEXT_65577;
        return c;
    }();
    return config;
}

namespace {

// A key above 127 may become negative as a char, but simpleDecrypt reads it back as an unsigned
// byte: 200 may pass as -56 and is used as 200 again.
std::string unscramble(const std::string& text, unsigned char key) {
    return AFEUtility::simpleDecryptString(text.c_str(), static_cast<char>(key));
}

}  // namespace

std::string bridgeConfigText(const BridgeConfig& config, int id) {
    // The match is exact and case-sensitive: every other flavour, an empty one included, gets the
    // Play texts and the plain list page.
    const bool amazon = config.storeFlavour == "amazon";
    switch (id) {
        case 65556: return unscramble(config.text65556, config.key65556);
        case 65557: return unscramble(config.text65557, config.key65557);
        case 65558: return config.identifierWord;
        // The path brings its own leading slash, so listHost must end without one; the same holds
        // for noticeHost below.
        case 65559: return config.listHost + (amazon ? "/mobile-app-list-amazon.php" : "/mobile-app-list.php");
        case 65560: return config.noticeHost + "/mobile-noti.php";
        case 65561: return config.storeFlavour;
        case 65562: return unscramble(config.text65562, config.key65562);
        case 65572: return unscramble(amazon ? config.text65572Amazon : config.text65572Play, config.key65572);
        // This id has no key of its own but shares the one of 65572, so changing that key means
        // scrambling four texts anew: the Play and Amazon forms of both ids.
        case 65573: return unscramble(amazon ? config.text65573Amazon : config.text65573Play, config.key65572);
        // Shares the key of 65562 in the same way; the two texts must be scrambled with the same
        // byte.
        case 65577: return unscramble(config.text65577, config.key65562);
        default: return kBridgeConfigMissing;
    }
}
