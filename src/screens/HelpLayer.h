// The how-to-play screen: one picture and a back button to the start screen.
#pragma once

#include "fw/Layer.h"

class HelpLayer : public fw::Layer {
public:
    static fw::Scene* scene();
    static HelpLayer* create();
    bool init() override;

    void menuFun(fw::Ref* sender);
    void onBackKey() override;

protected:
    HelpLayer() = default;
};
