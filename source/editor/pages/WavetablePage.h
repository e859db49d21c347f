#pragma once

#include "content/KorvaneWavetableLibrary.h"
#include "editor/pages/wavetable/KorvaneAuditionButton.h"
#include "editor/pages/wavetable/WavetableBrowserLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class KorvaneAudioProcessor;

// The WAVETABLE page: browses the wavetable library, previews a wavetable as
// a stack of its frames, loads it into one of the four oscillators, deletes
// user WAVs after a confirmation, imports WAVs and cuts source regions out of
// them, and auditions the selection. The list, its filtering and selection,
// loading and deleting are in WavetablePage.cpp; import and regions in
// wavetable/WavetableImport.cpp; the auditions in wavetable/WavetableAudition.cpp;
// the painting in wavetable/WavetableBrowserPainting.cpp. Message thread only.
std::unique_ptr<juce::Component> makeWavetableBrowserBackdrop();

class KorvaneWavetableBrowser : public juce::Component, public juce::ListBoxModel
{
public:
    explicit KorvaneWavetableBrowser (KorvaneAudioProcessor& processor);
    ~KorvaneWavetableBrowser() override;

    // Oscillator 0-3 (clamped) the browser loads into; selects its wavetable's row.
    void setTargetOscillator (int oscillator);
    int getTargetOscillator() const;
    // Brings the audition buttons in line with the processor's setting and the selection.
    void updateAuditionButton();

    // The selection's name, preview, information and region, over the backdrop.
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void visibilityChanged() override;

    int getNumRows() override { return (int) visibleIds.size(); }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    // What tests, benchmarks and the gallery look at and drive.
    const std::vector<juce::String>& getVisibleIds() const noexcept { return visibleIds; }
    const juce::String& getSelectedId() const noexcept { return selectedId; }
    std::shared_ptr<const kvane::WavetableBank> getPreviewBank() const noexcept { return previewBank; }
    // Whether the selection's bank is still being built on the library's worker.
    bool isPreviewBankPending() const noexcept { return pendingBank != nullptr; }
    const KorvaneWavetableLibrary::SourceOverview& getSourceOverview() const noexcept { return sourceOverview; }
    // Whether the selection's source overview is still being read on the library's worker.
    bool isSourceOverviewPending() const noexcept { return pendingOverview != nullptr; }
    juce::ComboBox& getTargetSelector() noexcept { return targetSelector; }
    juce::ComboBox& getSourceSelector() noexcept { return sourceSelector; }
    juce::TextEditor& getSearchEditor() noexcept { return searchEditor; }
    juce::TextButton& getLoadButton() noexcept { return loadButton; }
    juce::TextButton& getDeleteButton() noexcept { return deleteButton; }
    juce::TextButton& getResetFiltersButton() noexcept { return resetFiltersButton; }
    juce::TextButton& getCreateRegionButton() noexcept { return createRegionButton; }
    juce::Slider& getRegionStartSlider() noexcept { return regionStartSlider; }
    juce::Slider& getRegionEndSlider() noexcept { return regionEndSlider; }
    KorvaneAuditionButton& getAutoAuditionButton() noexcept { return autoAuditionButton; }
    KorvaneAuditionButton& getReplayButton() noexcept { return replayButton; }
    juce::ListBox& getList() noexcept { return wavetableList; }
    juce::String getStatusText() const { return statusLabel.getText(); }
    // After a language change: the status line's last message in the new language.
    void refreshTexts();
    const kvane::editor::wavetable::BrowserLayout& getLayout() const noexcept { return layout; }

    // The actions behind the buttons, as their clicks run them.
    void refreshList();
    void rescanLibrary();
    void loadSelectedWavetable();
    void confirmDeleteSelected();
    void beginImport();
    void createRegionFromSelection();
    // The confirmed delete and the chosen import, as their asynchronous answers run them.
    void deleteConfirmed (const juce::String& id, const juce::String& name);
    void handleImportChoice (const juce::File& file);
    // Asks the confirmation; tests answer it themselves.
    std::function<void (const juce::String& message, std::function<void (bool confirmed)>)> askToDelete;

private:
    void selectTargetWavetable();
    void updateSelectionDetails();
    void updateRegionControls();
    // The selection's bank, status line and buttons, once the bank is known.
    // With keepStatus the status line keeps a newer message than the preview's.
    void showPreviewBank (std::shared_ptr<const kvane::WavetableBank> bank, const juce::String& error,
                          bool keepStatus = false);
    void auditionSelection();
    void stopAudition();
    bool isBrowserShowing() const;
    // The status line, composed in the interface language by the function:
    // composed again when the language changes (refreshTexts).
    void setStatus (std::function<juce::String()> compose);
    void selectRow (int row);

    KorvaneAudioProcessor& processor;
    KorvaneWavetableLibrary& library;

    // The page's backdrop, header and the two panels: a child kept as an image
    // and drawn again only when its size or look changes.
    std::unique_ptr<juce::Component> backdrop;
    juce::ComboBox targetSelector, sourceSelector;
    juce::TextEditor searchEditor;
    juce::TextButton importButton { "IMPORT WAV" }, rescanButton { "RESCAN" }, resetFiltersButton { "RESET FILTERS" },
        loadButton { "LOAD TO OSC" }, deleteButton { "DELETE USER" }, createRegionButton { "CREATE REGION" };
    KorvaneAuditionButton autoAuditionButton { false }, replayButton { true };
    juce::Slider regionStartSlider, regionEndSlider;
    juce::Label regionStartLabel, regionEndLabel, statusLabel;
    juce::ListBox wavetableList { "Wavetable Browser", this };

    std::vector<juce::String> visibleIds;
    juce::String selectedId;
    bool updatingList = false;
    std::shared_ptr<const kvane::WavetableBank> previewBank;
    // The library's build of the selection's bank while it runs (a table
    // seen for the first time): the selection is heard when it arrives, and
    // a newer selection lets it go.
    std::shared_ptr<KorvaneWavetableLibrary::BankRequest> pendingBank;
    juce::String pendingId;
    bool auditionOnArrival = false;
    // Every status line text counts one up; a preview that arrives later
    // shows its readiness only while the text it left ("Preparing
    // preview...") still stands.
    juce::uint32 statusSerial = 0, previewStatusSerial = 0;
    std::function<juce::String()> composeStatus;
    std::unique_ptr<juce::FileChooser> importChooser;
    KorvaneWavetableLibrary::SourceOverview sourceOverview;
    juce::String overviewId;
    // The read of the selection's overview while the library's worker runs it.
    std::shared_ptr<KorvaneWavetableLibrary::OverviewRequest> pendingOverview;
    kvane::editor::wavetable::BrowserLayout layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneWavetableBrowser)
};
