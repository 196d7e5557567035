// The exit confirmation page the start screen slides over itself on the Back key: leave the game,
// cancel, the promoted application, or the more-games page on top of this page. Where the host has no
// phone pages (the desktop) it is a plain confirmation in the same look: Quit and Cancel, nothing else.
#pragma once

#include "fw/Layer.h"
#include "fw/Menu.h"

class LayerMoreGames;
class StartLayer;

class LayerExitGame : public fw::Layer {
public:
    static LayerExitGame* create();
    bool init() override;

    void exitFun(fw::Ref* sender);
    void cancelFun(fw::Ref* sender);
    void gotomarketFun(fw::Ref* sender);
    void moreFun(fw::Ref* sender);

    // Slides the more-games page away (with the click); does nothing when none is up. While the page
    // slides away, it clicks again and starts the slide again from where the page is.
    void closeShowMoreGames();
    void removeShowMoreGames(fw::Node* node);

    LayerMoreGames* m_moreGamesPage = nullptr;  // child while shown
    fw::Menu* m_moreMenu = nullptr;             // child; null on the plain confirmation
    bool m_plain = false;                       // the plain confirmation: no promotion, no More

protected:
    LayerExitGame() = default;
    StartLayer* startScreen() const;
    bool addPromotionButtons();
    bool addPlainButtons();
    void slideMoreGamesAway();
};
