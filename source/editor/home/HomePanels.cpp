/*
 * Builds the pop-up dial panels of HOME and handles the input of its filter graph. A panel makes
 * one bound dial per spec in its constructor, and resized() shares the width among them. Neither
 * component acts on the page itself: clicks and keys end in callbacks that the owner assigns, and
 * each is tested before it is called, so an unassigned one is harmless. Keys that lead to no
 * callback are reported as unhandled.
 */
#include "editor/home/HomePanels.h"

#include "ui/DrawingHelpers.h"
#include "ui/ThemePalette.h"
#include "ui/Translate.h"

namespace
{
using kvane::ui::translatable;
} // namespace

HomeOverlayPanel::HomeOverlayPanel (juce::AudioProcessorValueTreeState& tree, const juce::String& componentId,
                                    const juce::String& panelTitle, const std::vector<DialSpec>& specs, bool withSynthButton)
    : title (panelTitle), hasSynthButton (withSynthButton)
{
    setComponentID (componentId);
    setWantsKeyboardFocus (true);
    for (const auto& spec : specs)
    {
        // The panel owns the dials through this vector, since addAndMakeVisible with a reference
        // takes no ownership. Moving the pointer into the vector leaves the dial at the same
        // address, so the child link made just before stays valid.
        auto dial = std::make_unique<KorvaneDial>();
        dial->bind (tree, spec.parameterId, spec.caption, spec.unit, 0); // catalogue: marked where the table is written
        dial->maxKnobDiameter = 48;
        addAndMakeVisible (*dial);
        dials.push_back (std::move (dial));
    }
    closeButton.setButtonText ("CLOSE");
    closeButton.setComponentID (componentId + ".close");
    // The callback is looked up at click time, so the owner may assign onClose after construction.
    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);
    synthButton.setButtonText ("SYNTH");
    synthButton.setComponentID (componentId + ".synth");
    synthButton.onClick = [this] {
        if (onOpenSynthPage)
            onOpenSynthPage();
    };
    // Added hidden and then shown by the flag, so the button exists as a child in both cases but
    // takes clicks only where it is wanted; resized() gives it bounds under the same flag.
    addChildComponent (synthButton);
    synthButton.setVisible (hasSynthButton);
}

void HomeOverlayPanel::paint (juce::Graphics& g)
{
    const auto palette = kvane::ui::themePalette (theme);
    // Half a pixel in on each side puts the edges on pixel centres, where a one-pixel outline
    // stays sharp.
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    kvane::ui::drawPanelCard (g, area, palette, palette.accent1, true, true);
    kvane::ui::drawSectionMarker (g, area, palette, palette.accent1, title, {}, true); // catalogue: the panel's title, translated where it is made
}

void HomeOverlayPanel::resized()
{
    auto area = getLocalBounds().reduced (10, 6);
    auto header = area.removeFromTop (24);
    // Each removeFromRight shortens the header, so the order counts: CLOSE takes the right end and
    // SYNTH the space to its left.
    closeButton.setBounds (header.removeFromRight (70).reduced (0, 1));
    if (hasSynthButton)
        synthButton.setBounds (header.removeFromRight (76).reduced (4, 1));
    area.removeFromTop (8);
    const int n = (int) dials.size();
    // Leaves before the division below, which a panel without dials would turn into a division by
    // zero.
    if (n == 0)
        return;
    // Whole pixels only: a panel 423 wide has 403 inside its margins, so four dials get 100 each
    // and 3 pixels stay free at the right.
    const int width = area.getWidth() / n;
    for (int i = 0; i < n; ++i)
        dials[(size_t) i]->setBounds (area.getX() + i * width, area.getY(), width, std::min (area.getHeight(), 96));
}

bool HomeOverlayPanel::keyPressed (const juce::KeyPress& key)
{
    // Without an onClose the key is not consumed, so a parent component can still handle Escape.
    if (key == juce::KeyPress::escapeKey && onClose)
    {
        onClose();
        return true;
    }
    return false;
}

std::unique_ptr<HomeOverlayPanel> createSubNoisePanel (juce::AudioProcessorValueTreeState& tree)
{
    return std::make_unique<HomeOverlayPanel> (tree, "home.subNoise.panel", kvane::ui::translate ("SUB / NOISE"),
                                               std::vector<HomeOverlayPanel::DialSpec> {
                                                   { "subGain", translatable ("SUB LEVEL"), "dB" },
                                                   { "noiseGain", translatable ("NOISE LEVEL"), "dB" },
                                                   { "subOctave", translatable ("SUB OCTAVE"), "" },
                                                   { "subWaveform", translatable ("SUB WAVE"), "" },
                                               },
                                               true);
}

std::unique_ptr<HomeOverlayPanel> createNebulaPanel (juce::AudioProcessorValueTreeState& tree)
{
    return std::make_unique<HomeOverlayPanel> (tree, "home.nebula.panel", kvane::ui::translate ("NEBULA"),
                                               std::vector<HomeOverlayPanel::DialSpec> {
                                                   { "nebulaAmount", translatable ("AMOUNT"), "%" },
                                                   { "nebulaSize", translatable ("SIZE"), "ms" },
                                                   { "nebulaSpread", translatable ("SPREAD"), "%" },
                                                   { "nebulaTravel", translatable ("TRAVEL"), "%" },
                                               },
                                               false);
}

//==============================================================================
HomeFilterGraph::HomeFilterGraph() { setWantsKeyboardFocus (true); }

void HomeFilterGraph::mouseDown (const juce::MouseEvent& e)
{
    // A popup-menu press stands for onClick, the same action as the space key, and returns early
    // so that it does not also resume the display.
    if (e.mods.isPopupMenu())
    {
        if (onClick)
            onClick();
        return;
    }
    // A missing canEdit counts as permission; when it is set, it is asked afresh at each press.
    if (onResumeDisplay && (! canEdit || canEdit()))
        onResumeDisplay();
}

// mouseDown has already run for the presses that make up the double-click, so the display may have
// been resumed before the cutoff editor is requested.
void HomeFilterGraph::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onEditExactCutoff)
        onEditExactCutoff();
}

// Keyboard route to the mouse actions: space for the popup press, Return for the double-click. It
// works only while the graph has the focus its constructor asks for.
bool HomeFilterGraph::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey && onClick)
    {
        onClick();
        return true;
    }
    if (key == juce::KeyPress::returnKey && onEditExactCutoff)
    {
        onEditExactCutoff();
        return true;
    }
    return false;
}
