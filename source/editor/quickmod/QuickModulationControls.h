#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// The source number of a drag description "kvane-mod-source:" + 1-33, else -1.
int parseModSourceDragDescription (const juce::var& description);

// DRAG MOD: a drag of 4 px or more carries the selected source; a shorter
// press is a click, which arms click-to-assign.
class KorvaneModulationDragButton : public juce::TextButton
{
public:
    KorvaneModulationDragButton();

    std::function<int()> selectedSource;
    bool dragStarted = false;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
};

// A translucent cover over one knob while a source is dragged or an
// assignment is armed: it tells whether the selected source can reach the
// knob and takes the drop or the click. It follows its knob's bounds.
class KorvaneModulationTargetOverlay : public juce::Component,
                                       public juce::DragAndDropTarget,
                                       public juce::SettableTooltipClient,
                                       private juce::ComponentListener
{
public:
    explicit KorvaneModulationTargetOverlay (juce::Slider& target);
    ~KorvaneModulationTargetOverlay() override;

    juce::Component::SafePointer<juce::Slider> target;
    int destination = 0, fxTarget = 0;
    juce::String targetName;
    // Found by its binding (and so following it), not registered by a page.
    bool followsBinding = false;

    std::function<void (int source, int destination, int fxTarget)> assignRoute;
    std::function<int()> selectedSource;
    std::function<void()> disarm;
    bool dragOver = false, armed = false, compatible = true;

    bool hasTarget() const noexcept { return destination != 0 || fxTarget != 0; }
    void followTarget();

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    void componentMovedOrResized (juce::Component&, bool, bool) override { followTarget(); }
    void componentParentHierarchyChanged (juce::Component&) override { followTarget(); }
};

// The editor's quick-modulation controls in the bottom strip, the overlays
// and the state of an assignment.
struct QuickModulationControls
{
    juce::Label modulationSourceLabel;
    juce::ComboBox modulationSourceBox;
    std::unique_ptr<KorvaneModulationDragButton> modulationDragButton;
    std::vector<std::unique_ptr<KorvaneModulationTargetOverlay>> modulationTargetOverlays;
    std::unordered_map<const juce::Component*, KorvaneModulationTargetOverlay*> byTarget;
    bool modulationAssignArmed = false;
    bool modulationDragActive = false;
    // Per route the raw values of Enabled, Source, Destination, FxTarget,
    // Amount, Polarity, Via, SynthTargetCode, FxTargetCode, FxTargetWide.
    std::array<std::array<std::atomic<float>*, 10>, 64> routeValueCache {};
    bool routeValueCacheReady = false;

    // The selected source 1-33, 0 when none.
    int selectedSource() const { return modulationSourceBox.getSelectedId() >= 2 ? modulationSourceBox.getSelectedId() - 1 : 0; }
    KorvaneModulationTargetOverlay* overlayFor (const juce::Component& target) const;
};
