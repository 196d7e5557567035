// The bridge's calls to the host and the configuration table the host reads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/AAABridge.h"
#include "bridge/BridgeConfig.h"
#include "fw/Platform.h"
#include "fw/automation/Recording.h"

namespace {

// Tests the two directions of the bridge: texts the host asks for by id, and calls the game makes
// to the host's static methods. The table tests build a configuration with known words, scrambled
// here by the inverse of the lookup, and ask for each id in both store flavours; the built-in
// configuration is checked only for its form. The call tests swap in a platform with a recording
// bridge and compare the recorded calls, in order, with the expected ones.
const char* const kHost = "com/pellomirca/quorvantile/TopActivity";
// The answer for an id without an entry. It is not empty, so a caller has to compare with this
// text to notice a miss.
const char* const kMissing = "ERROR:OOPS!empty";

// Base64 through a bit queue: each byte adds 8 bits at the low end and groups of 6 leave from the
// high end. "A" is 01000001, which gives 010000 (Q), then the left-over 01 filled up to 010000
// (Q), then padding: "QQ==".
std::string encode(const std::string& bytes) {
    static const char* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (unsigned char c : bytes) {
        // Bits already written are never cleared; they move up and out of the unsigned value, and
        // the mask of 63 hides them until then.
        bits = bits << 8 | c;
        count += 8;
        while (count >= 6) out += alphabet[(bits >> (count -= 6)) & 63];
    }
    // Two or four bits can be left over; they are moved to the top of a last group with zeros
    // below.
    if (count > 0) out += alphabet[(bits << (6 - count)) & 63];
    while (out.size() % 4) out += '=';
    return out;
}

// XORs byte i with (key + i) mod 255 and encodes the result. XOR undoes itself, so unscrambling
// applies the same mask. "alpha" under key 1 is masked with 1, 2, 3, 4, 5.
std::string scramble(const std::string& plain, int key) {
    std::string masked = plain;
    for (size_t i = 0; i < masked.size(); ++i) masked[i] = char(uint8_t(masked[i]) ^ uint8_t((key + int(i)) % 255));
    return encode(masked);
}

// A configuration whose every scrambled entry is a different plain word, under keys that differ.
BridgeConfig testConfig(const std::string& flavour) {
    BridgeConfig c;
    // Answered as it stands for id 65561, and it picks between the Play and Amazon texts.
    c.storeFlavour = flavour;
    c.identifierWord = "word";
    // Hosts are stored plain and without a path; the lookup appends the page, which for the list
    // depends on the flavour.
    c.listHost = "https://list.example.org";
    c.noticeHost = "https://notice.example.org";
    c.key65556 = 1;
    // With 254 the mask wraps inside the word: 254, 0, 1, 2 for "beta".
    c.key65557 = 254;
    c.key65562 = 128;
    // 255 mod 255 is 0, so this mask starts at 0 and leaves the first character as it was.
    c.key65572 = 255;
    c.text65556 = scramble("alpha", 1);
    c.text65557 = scramble("beta", 254);
    c.text65562 = scramble("gamma", 128);
    c.text65572Play = scramble("delta-play", 255);
    c.text65572Amazon = scramble("delta-amazon", 255);
    // Entry 65573 has no key of its own here: it must be scrambled under the key of 65572, or the
    // lookup returns other bytes.
    c.text65573Play = scramble("epsilon-play", 255);
    c.text65573Amazon = scramble("epsilon-amazon", 255);
    // Likewise this entry shares the key of 65562.
    c.text65577 = scramble("zeta", 128);
    return c;
}

TEST(BridgeConfigTable, AnswersEveryIdOfBothFlavours) {
    struct Case {
        int id;
        const char* play;
        const char* amazon;
    };
    const Case cases[] = {
        {65556, "alpha", "alpha"},
        {65557, "beta", "beta"},
        {65558, "word", "word"},
        {65559, "https://list.example.org/mobile-app-list.php", "https://list.example.org/mobile-app-list-amazon.php"},
        {65560, "https://notice.example.org/mobile-noti.php", "https://notice.example.org/mobile-noti.php"},
        {65561, "play", "amazon"},
        {65562, "gamma", "gamma"},
        {65572, "delta-play", "delta-amazon"},
        {65573, "epsilon-play", "epsilon-amazon"},
        {65577, "zeta", "zeta"},
    };
    const BridgeConfig play = testConfig("play"), amazon = testConfig("amazon");
    for (const Case& c : cases) {
        EXPECT_EQ(c.play, bridgeConfigText(play, c.id)) << c.id;
        EXPECT_EQ(c.amazon, bridgeConfigText(amazon, c.id)) << c.id;
    }
    // Both neighbours of the id range, ids from the two gaps inside it, and the extremes of int.
    for (int id : {INT32_MIN, -1, 0, 65555, 65563, 65567, 65571, 65574, 65575, 65576, 65578, INT32_MAX}) {
        EXPECT_EQ(kMissing, bridgeConfigText(play, id)) << id;
        EXPECT_EQ(kMissing, bridgeConfigText(amazon, id)) << id;
    }
}

TEST(BridgeConfigTable, BuiltInValuesArePlayFlavouredAndReadable) {
    EXPECT_EQ("play", AAABridge::getID(65561));
    const std::string list = AAABridge::getID(65559);
    // Only the page after the last slash is compared, so the built-in host can change without
    // touching this test.
    EXPECT_EQ("/mobile-app-list.php", list.substr(list.rfind('/')));
    EXPECT_EQ(0u, list.find("https://"));
    for (int id = 65556; id <= 65577; ++id) {
        const std::string text = AAABridge::getID(id);
        // The 22 ids from 65556 to 65577 include 12 without an entry, which leaves the ten of the
        // table above.
        const bool gap = (id >= 65563 && id <= 65571) || (id >= 65574 && id <= 65576);
        if (gap) {
            EXPECT_EQ(kMissing, text) << id;
            continue;
        }
        EXPECT_FALSE(text.empty()) << id;
        EXPECT_NE(kMissing, text) << id;
        // A key that does not match its text would most likely give bytes outside printable ASCII.
        for (char ch : text) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << "id " << id << " unscrambles to garbage";
    }
}

class BridgeCalls : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be read before the test platform is installed, since TearDown puts this one back
        // for the tests that follow.
        m_saved = fw::platform();
        fw::Platform p;
        p.name = "test";
        // The fixture keeps its own pointer to the bridge, to read the records after the calls.
        m_bridge = std::make_shared<fw::automation::RecordingHostBridge>();
        p.hostBridge = m_bridge;
        fw::setPlatform(p);
    }
    void TearDown() override { fw::setPlatform(m_saved); }

    fw::Platform m_saved;
    std::shared_ptr<fw::automation::RecordingHostBridge> m_bridge;
};

TEST_F(BridgeCalls, EachOperationCallsItsStaticMethod) {
    AAABridge::startBanner();
    AAABridge::showBanner();
    AAABridge::resetBannerPosition(2);
    AAABridge::resetBannerPosition(5);
    AAABridge::showOfferWall();
    AAABridge::showMoreGames("com.example.promoted");
    AAABridge::showMoreGames("");  // an empty name still reaches the host
    // A null name is sent as an empty string, so it records the same call as the line before.
    AAABridge::showMoreGames(nullptr);

    struct Expected {
        const char* call;
        const char* signature;
        std::vector<fw::HostArg> args;
    };
    const std::vector<Expected> expected = {
        {"CPP_startBanner", "()V", {}},
        {"CPP_showBanner", "()V", {}},
        {"CPP_resetBannerPosition", "(I)V", {fw::HostArg::ofInt(2)}},
        {"CPP_resetBannerPosition", "(I)V", {fw::HostArg::ofInt(5)}},
        {"CPP_showOfferWall", "()V", {}},
        {"CPP_showMoreGames", "(Ljava/lang/String;)V", {fw::HostArg::ofString("com.example.promoted")}},
        {"CPP_showMoreGames", "(Ljava/lang/String;)V", {fw::HostArg::ofString("")}},
        {"CPP_showMoreGames", "(Ljava/lang/String;)V", {fw::HostArg::ofString("")}},
    };
    const auto& records = m_bridge->records();
    // Stops the test on a different count, because the loop below indexes both lists together.
    ASSERT_EQ(expected.size(), records.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kHost, records[i].className);
        EXPECT_EQ(expected[i].call, records[i].call);
        EXPECT_EQ(expected[i].signature, records[i].signature);
        ASSERT_EQ(expected[i].args.size(), records[i].args.size());
        for (size_t a = 0; a < expected[i].args.size(); ++a) {
            // Type, integer and string are all compared, so the field an argument does not use
            // must match as well.
            EXPECT_EQ(expected[i].args[a].type, records[i].args[a].type);
            EXPECT_EQ(expected[i].args[a].i, records[i].args[a].i);
            EXPECT_EQ(expected[i].args[a].s, records[i].args[a].s);
        }
    }
}

TEST_F(BridgeCalls, WithoutAHostEveryCallIsANoOp) {
    fw::Platform p;
    p.name = "test";
    // Replaces the platform from SetUp. The recording bridge lives on in the fixture, and its
    // empty record shows that no call still reached it.
    fw::setPlatform(p);  // no bridge at all
    AAABridge::startBanner();
    AAABridge::resetBannerPosition(2);
    AAABridge::showMoreGames("x");
    EXPECT_TRUE(m_bridge->records().empty());
}

}  // namespace
