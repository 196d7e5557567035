// Calls from the game to the host application's activity, and the configuration texts the host asks for.
#pragma once

#include <string>

extern "C" {
// Each looks the static method up afresh on the host class and calls it; a missing class or method does
// nothing.
void callStaticJavaFunctionByName(const char* name);
void callStaticJavaFunctionByNameINT(const char* name, int value);
void callStaticJavaFunctionByNameSTRING(const char* name, const char* text);
}

class AAABridge {
public:
    static void startBanner();
    static void showBanner();
    static void resetBannerPosition(int position);
    static void showOfferWall();
    static void showMoreGames(const char* packageName);
    // What the host offers, as the platform answers: a phone host's market, offer wall and promotions
    // (the more-games page, the exit page's promotion); whether the application can close itself.
    static bool offersHostPages();
    static bool canQuit();
    // The configuration text for an id, or "ERROR:OOPS!empty".
    static std::string getID(int id);
};
