#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class KorvaneAudioProcessor;

namespace kvane::editor::fx
{
// The FX presets menu: factory effects by kind and mode, the factory racks,
// and saving or loading one effect or the whole rack as a ".kvfx" file. The
// file's text goes through the rack's bounded reader and writer; every
// failure shows one message and changes nothing.
class FxPresetsMenu
{
public:
    // Menu results besides the factory effects' 1000 + 32 kind + mode.
    enum Item { saveEffect = 1, loadEffect = 2, saveRack = 3, loadRack = 4, firstFactoryRack = 20, lastFactoryRack = 22 };

    // owner: the component whose life the asynchronous steps check; slot:
    // the slot the menu acts on, read when an item is chosen.
    FxPresetsMenu (KorvaneAudioProcessor& processor, juce::Component& owner, std::function<int()> slot);
    ~FxPresetsMenu();

    static juce::PopupMenu build();
    // Shows the menu at the button; the result arrives asynchronously.
    void show (juce::Component& button);
    void handlePresetMenuResult (int result);
    // The chosen file of a save or load: false when it failed (the failure
    // has been reported). An empty file is a cancelled chooser: true.
    bool handlePresetFile (const juce::File& file, bool save, bool wholeRack, int slot, const juce::ValueTree& document);

    // How a failure is reported: an asynchronous warning box unless a test
    // hands in its own.
    std::function<void (const juce::String& title, const juce::String& message)> reportFailure;
    // A test may answer the chooser itself: called instead of opening one.
    std::function<void (bool save, bool wholeRack, int slot, juce::ValueTree document)> chooseFile;

    const juce::FileChooser* getFileChooser() const noexcept { return fileChooser.get(); }

private:
    KorvaneAudioProcessor& processor;
    juce::Component::SafePointer<juce::Component> owner;
    std::function<int()> selectedSlot;
    std::unique_ptr<juce::FileChooser> fileChooser;
};
} // namespace kvane::editor::fx
