#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kvane::ui
{
// "kvane-fx-slot:" + slot: what a dragged rack row carries.
inline constexpr const char* fxSlotDragPrefix = "kvane-fx-slot:";
juce::String makeFxSlotDragDescription (int slot);
// The slot 0-15 of a slot drag, -1 for anything else.
int parseFxSlotDragDescription (const juce::var& description);

// The alphas a rack row draws with, from its state.
struct FxSlotRowLook
{
    float fill, outline, outlineThickness, stripe, title, family;
};
FxSlotRowLook fxSlotRowLook (bool selected, bool down, bool highlighted, bool over, bool slotEnabled);
} // namespace kvane::ui

// One row of the FX rack list: shows a slot, selects it when clicked, and can
// be dragged onto another row to move its effect before or after that row's.
// The FX page keeps its text, toggle state, properties, position and flags.
class KorvaneFxSlotRow : public juce::TextButton, public juce::DragAndDropTarget
{
public:
    using DropHandler = std::function<void (int sourceSlot, int targetSlot, bool insertAfter)>;

    KorvaneFxSlotRow (int slotIndex, DropHandler onDrop);
    ~KorvaneFxSlotRow() override;

    const int slotIndex;
    int rackPosition = -1;
    DropHandler onDrop;
    bool slotEnabled = true;
    bool compact = false;

    bool isDropHovering() const noexcept { return dropHover; }
    bool isDropAfter() const noexcept { return dropAfter; }
    bool isDragStarted() const noexcept { return dragStarted; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    void updateHover (const SourceDetails& details);

    bool dragStarted = false;
    bool dropHover = false;
    bool dropAfter = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneFxSlotRow)
};
