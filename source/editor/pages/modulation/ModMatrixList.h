#pragma once

#include "editor/FxSlotNumbers.h"
#include "editor/pages/modulation/ModMatrixVerdict.h"
#include "processor/ModRouteCodes.h"
#include "ui/ParameterBinding.h"
#include "ui/ParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class KorvaneAudioProcessor;

// The MODULATION page's matrix view: the 64 routes as a list of eight rows
// (one bank), two filters, a route menu and the route status line. Rows edit
// their route through parameter bindings and are rebound only when the set of
// routes they show changes, never while one of them is in use.
class ModMatrixList
{
public:
    struct Row
    {
        juce::Label number, status;
        juce::ToggleButton enabled;
        juce::ComboBox source, destination, polarity, via, curveMode;
        kvane::ui::ParameterSlider amount, curve, smoothing;
        juce::TextButton menu { "..." };
        // Source, polarity, via, amount, curve mode, curve, smoothing.
        std::array<std::unique_ptr<kvane::ui::ParameterBinding>, 7> matrixRowAttachments;
        int route = -1;
    };

    // What the list asks of its editor.
    struct Hooks
    {
        std::function<void (const juce::String&, bool isError)> transientStatus;
        std::function<void()> showMatrixView;
        std::function<void()> refreshRangeIndicators;
        std::function<void()> destinationChanged; // after a row's destination was changed
        std::function<double()> clockMs; // the status message's clock
    };

    ModMatrixList (KorvaneAudioProcessor& processor, juce::Component& view, Hooks hooks);
    ~ModMatrixList();

    void layout();

    std::vector<int> collectVisibleMatrixRoutes() const;
    void refreshMatrixList();
    void refreshRouteEditor();
    // The slow refresh: rebuilds the list when its route set changed and no
    // row is in use, then refreshes the verdicts.
    void periodicRefresh();
    // The first half of it: rebuilds when the route set changed and no row is
    // in use; true when it did (the rebuild refreshes the route editor too).
    bool refreshListIfChanged();
    void selectRoute (int route);
    int getVisibleMatrixRoute (int row) const;
    bool isMatrixRowInteractionActive() const;
    void showRouteStatus (const juce::String& text, int kind);
    // The sources' and destinations' names in the interface language, after
    // it changed (the items are composed, not looked up where drawn).
    void refreshNames();
    // The rows' SOURCE and VIA items of macro 0-7 show its user name.
    void setMacroName (int macro, const juce::String& name);

    // The route menu and its four actions (item ids 1-4).
    void showMatrixRouteMenu (int row);
    void runRouteMenuAction (int route, int item);

    // What tests, the gallery and the bench look at.
    Row& getRow (int row) { return *rows[(size_t) row]; }
    juce::ComboBox& getViewFilter() noexcept { return viewFilter; }
    juce::ComboBox& getSourceFilter() noexcept { return sourceFilter; }
    juce::ComboBox& getBankChoice() noexcept { return bank; }
    juce::TextButton& getDetailsButton() noexcept { return details; }
    juce::TextButton& getPreviousButton() noexcept { return previous; }
    juce::TextButton& getNextButton() noexcept { return next; }
    juce::Label& getStatusLabel() noexcept { return status; }
    juce::Label& getEmptyLabel() noexcept { return empty; }
    juce::Label& getHeader (int index) { return headers[(size_t) index]; }
    const kvane::ModRouteSnapshot& getClipboard() const noexcept { return matrixRouteClipboard; }
    int getBank() const noexcept { return matrixBank; }
    const std::vector<int>& getVisibleRoutes() const noexcept { return matrixVisibleRoutes; }
    int getRebuildCount() const noexcept { return rebuilds; }

private:
    void buildToolbar();
    void buildRow (int index);
    void rowDestinationChanged (int index);
    void rowEnabledClicked (int index);
    void stepBank (int direction);
    juce::Colour textColour (kvane::editor::MatrixTextColour colour) const;

    // A caption or column header in the theme's dim text colour. The editor's
    // theme pass returns every label to the look-and-feel's colour before it
    // announces the change, so the colour is taken again on every change.
    struct DimCaption : juce::Label
    {
        void lookAndFeelChanged() override;
    };

    KorvaneAudioProcessor& processor;
    juce::Component& view;
    Hooks hooks;

    juce::Label status, empty;
    DimCaption midiCcCaption, bankCaption;
    juce::ComboBox viewFilter, sourceFilter, midiCc, bank;
    juce::TextButton details { "DETAILS" }, previous { "<" }, next { ">" };
    std::unique_ptr<kvane::ui::ParameterBinding> midiCcBinding;
    std::array<DimCaption, 9> headers;
    std::array<std::unique_ptr<Row>, 8> rows;

    // The rack numbering the destination items name FX slots by.
    kvane::editor::FxSlotNumbers fxNumbers {};
    std::vector<int> matrixVisibleRoutes;
    int matrixBank = 0;
    int rebuilds = 0;
    kvane::ModRouteSnapshot matrixRouteClipboard;
    juce::String matrixStatusText;
    int matrixStatusKind = 0;
    double matrixStatusUntil = 0.0;
    // Set while the list itself writes rows, so their callbacks stay quiet.
    bool rebinding = false;

    JUCE_DECLARE_NON_COPYABLE (ModMatrixList)
};
