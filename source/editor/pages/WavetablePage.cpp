#include "editor/pages/WavetablePage.h"

#include <algorithm>

KorvaneWavetableBrowser::KorvaneWavetableBrowser (KorvaneAudioProcessor& p) : processor (p)
{
    setComponentID ("wavetable.browser");
    background.setHeading ("WAVETABLE", {});
    addAndMakeVisible (background);
}

void KorvaneWavetableBrowser::setTargetOscillator (int oscillator)
{
    targetOscillator = std::clamp (oscillator, 0, 3);
    repaint();
}

void KorvaneWavetableBrowser::resized() { background.setBounds (getLocalBounds()); }
