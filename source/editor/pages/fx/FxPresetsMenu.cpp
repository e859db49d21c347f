/*
 * Builds the preset menu from numbered items and turns the chosen number into a factory load or a
 * file save or load. build and handlePresetMenuResult share the numbering, so they must change
 * together. The file path has two asynchronous steps, menu and chooser, and each callback checks
 * the owner before calling back into this object. The slot, and for a save the document too, is
 * fixed before the chooser opens.
 */
#include "editor/pages/fx/FxPresetsMenu.h"

#include "effects/ExtendedFxDescriptors.h"
#include "effects/FxKinds.h"
#include "processor/FxPresetFile.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/FxTypeNames.h"
#include "ui/Translate.h"

namespace kvane::editor::fx
{
FxPresetsMenu::FxPresetsMenu (KorvaneAudioProcessor& p, juce::Component& o, std::function<int()> slot)
    : processor (p), owner (&o), selectedSlot (std::move (slot))
{
    reportFailure = [] (const juce::String& title, const juce::String& message) {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    };
}

FxPresetsMenu::~FxPresetsMenu() = default;

juce::PopupMenu FxPresetsMenu::build()
{
    juce::PopupMenu effects;
    for (int kind = kvane::firstExtendedFxKind; kind <= kvane::lastExtendedFxKind; ++kind)
    {
        const auto& descriptor = kvane::getExtendedFxDescriptor (kind);
        juce::PopupMenu modes;
        // Kind 14 with mode 3 becomes 1000 + 448 + 3 = 1451. The ids stay distinct only while a
        // kind has at most 32 modes.
        for (int m = 0; m < descriptor.modeCount; ++m)
            // catalogue: mode names are marked in the effects' descriptors
            modes.addItem (1000 + 32 * kind + m, kvane::ui::getFxModeName (kind, m));
        // catalogue: kind titles come from the effects' catalogue
        effects.addSubMenu (descriptor.title, modes);
    }
    juce::PopupMenu racks;
    // These ids must run from firstFactoryRack to lastFactoryRack: 21 later becomes rack 1.
    racks.addItem (20, "Ambient Send");
    racks.addItem (21, "Drive + POST Master");
    racks.addItem (22, "Parallel Texture");

    juce::PopupMenu menu;
    menu.addSubMenu ("Factory effects", effects);
    menu.addSubMenu ("Factory racks", racks);
    menu.addSeparator();
    menu.addItem (1, "Save effect...");
    menu.addItem (2, "Load effect...");
    menu.addItem (3, "Save rack...");
    menu.addItem (4, "Load rack...");
    return menu;
}

void FxPresetsMenu::show (juce::Component& button)
{
    // The callback holds its own copy of the pointer, so the check does not go through this
    // object, which may be gone by then.
    auto safeOwner = owner;
    build().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button), [this, safeOwner] (int result) {
        if (safeOwner != nullptr)
            handlePresetMenuResult (result);
    });
}

void FxPresetsMenu::handlePresetMenuResult (int result)
{
    // JUCE reports 0 for a menu dismissed without a choice.
    if (owner == nullptr || result == 0)
        return;
    const int slot = juce::jlimit (0, 15, selectedSlot != nullptr ? selectedSlot() : 0);
    if (result >= 1000)
    {
        // Undoes the packing from build: 1451 leaves 451, which is kind 14 and mode 3.
        const int c = result - 1000;
        processor.loadFactoryFxEffect (slot, c / 32, c % 32);
        return;
    }
    if (result >= firstFactoryRack && result <= lastFactoryRack)
    {
        processor.loadFactoryFxRack (result - firstFactoryRack);
        return;
    }
    if (result < saveEffect || result > loadRack)
        return;

    const bool save = result == saveEffect || result == saveRack;
    const bool wholeRack = result == saveRack || result == loadRack;
    // A save writes what the slot holds now; a load applies to the slot
    // chosen now, whatever is selected when the dialog returns.
    const auto document = save ? processor.exportFxPreset (slot, wholeRack) : juce::ValueTree();
    if (chooseFile != nullptr)
    {
        chooseFile (save, wholeRack, slot, document);
        return;
    }

    // Kept as a member because the chooser must outlive this call while its dialog is open.
    fileChooser = std::make_unique<juce::FileChooser> (
        save ? kvane::ui::translate ("Save Korvane FX preset") : kvane::ui::translate ("Load Korvane FX preset"),
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
            .getChildFile (wholeRack ? "Korvane Rack.kvfx" : "Korvane Effect.kvfx"),
        "*.kvfx");
    const int flags = save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                 | juce::FileBrowserComponent::warnAboutOverwriting
                           : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    auto safeOwner = owner;
    fileChooser->launchAsync (flags, [this, safeOwner, save, wholeRack, slot, document] (const juce::FileChooser& chooser) {
        if (safeOwner != nullptr)
            handlePresetFile (chooser.getResult(), save, wholeRack, slot, document);
    });
}

bool FxPresetsMenu::handlePresetFile (const juce::File& file, bool save, bool wholeRack, int slot, const juce::ValueTree& document)
{
    // Cancelling yields an empty file, which counts as success so that no warning appears.
    if (owner == nullptr || file == juce::File())
        return true;
    bool ok = false;
    // An invalid document fails before writeFile is called.
    if (save)
        ok = document.isValid() && kvane::fxpreset::writeFile (file, document);
    else
    {
        // The rack's bounded reader refuses large, deep, foreign or
        // wrong-kind files before the rack sees anything.
        const auto loaded = kvane::fxpreset::readFile (file, wholeRack ? "rack" : "effect");
        // The processor is handed the preset only if reading gave a valid tree; a refused import
        // counts as a failure too.
        ok = loaded.isValid() && processor.importFxPreset (loaded, slot);
    }
    if (! ok && reportFailure != nullptr)
        reportFailure (kvane::ui::translate ("FX preset"),
                       kvane::ui::translate ("The preset could not be saved or loaded. Check the file and its format."));
    return ok;
}
} // namespace kvane::editor::fx
