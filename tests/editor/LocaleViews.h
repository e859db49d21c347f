#pragma once

// What the locale tests show of the editor, one entry per picture: every page,
// the CHARACTER and MODULATION views, and the drawers and panels the header
// and the OPTIONS menu open. Each entry closes what the previous one opened.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"
#include "content/WavetableTestSupport.h"
#include "ui/InterfaceLanguage.h"
#include "ui/TextSizePreference.h"

#include <functional>
#include <memory>
#include <vector>

namespace kvane::test
{
// The scripts that stress the text helpers most: Arabic right to left,
// Devanagari and Thai shaping, Japanese and Traditional Chinese glyphs, long
// Russian and German words.
inline constexpr const char* galleryLocales[] { "ar", "hi", "th", "ja", "zh-Hant", "ru", "de" };

// Keeps the process-wide text size and language as they were.
class KeepsLanguageAndTextSize : public PrivateDataRoot
{
protected:
    void SetUp() override
    {
        PrivateDataRoot::SetUp();
        textSize = kvane::ui::textSizeIndex();
        language = kvane::ui::languagePreference();
    }

    void TearDown() override
    {
        kvane::ui::setTextSizeIndex (textSize, false);
        kvane::ui::setInterfaceLanguage (language, false);
        PrivateDataRoot::TearDown();
    }

    int textSize = 0;
    juce::String language;
};

// An editor of its own processor at scale 1, opened and closed the way a host
// opens and closes it.
struct OpenedEditor
{
    ~OpenedEditor() { close(); }

    void open()
    {
        close();
        editor.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        if (editor != nullptr)
            editor->applyUiScale (1.0f);
    }

    void close()
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor;
};

struct LocaleView
{
    juce::String name; // the picture's WHAT
    std::function<void (KorvaneAudioProcessorEditor&)> show;
};

inline void closeDrawersAndPanels (KorvaneAudioProcessorEditor& editor)
{
    editor.setPresetBrowserVisible (false);
    editor.setSaveDrawerVisible (false);
    editor.setCreativeDrawerVisible (false);
    for (juce::Component* panel : { (juce::Component*) editor.getPerformanceOptionsPanel(), (juce::Component*) editor.getMidiXyPanel(),
                                    (juce::Component*) editor.getDiagnosticsPanel(), (juce::Component*) editor.getUpdatesPanel() })
        if (panel != nullptr)
            panel->setVisible (false);
}

inline std::vector<LocaleView> localeViews()
{
    using Editor = KorvaneAudioProcessorEditor;
    static const char* const pageNames[] { "home", "wavetable", "synth", "modulation", "mseg", "routing",
                                           "character", "fx", "performance", "arp-seq", "output" };
    static_assert (std::size (pageNames) == Editor::numPages);

    std::vector<LocaleView> views;
    for (int page = 0; page < Editor::numPages; ++page)
        views.push_back ({ pageNames[page], [page] (Editor& e) {
                              closeDrawersAndPanels (e);
                              e.setCharacterView (0);
                              e.setModulationView (0);
                              e.showPage (page);
                              e.runRefreshTick();
                          } });
    for (const auto& [view, name] : { std::pair { 1, "character-engines" }, { 2, "character-fm" } })
        views.push_back ({ name, [view = view] (Editor& e) {
                              e.showPage (Editor::characterPageIndex);
                              e.setCharacterView (view);
                          } });
    for (const auto& [view, name] : { std::pair { 1, "modulation-env" }, { 2, "modulation-matrix" } })
        views.push_back ({ name, [view = view] (Editor& e) {
                              e.setCharacterView (0);
                              e.showPage (Editor::modulationPageIndex);
                              e.setModulationView (view);
                          } });

    // Over HOME, as the header opens them.
    auto overHome = [] (std::function<void (Editor&)> open) {
        return [open] (Editor& e) {
            e.setModulationView (0);
            e.showPage (Editor::homePage);
            closeDrawersAndPanels (e);
            open (e);
            e.runRefreshTick();
        };
    };
    views.push_back ({ "drawer-browser", overHome ([] (Editor& e) { e.setPresetBrowserVisible (true); }) });
    views.push_back ({ "drawer-save", overHome ([] (Editor& e) { e.setSaveDrawerVisible (true); }) });
    views.push_back ({ "drawer-creative", overHome ([] (Editor& e) { e.setCreativeDrawerVisible (true); }) });
    views.push_back ({ "panel-performance-options", overHome ([] (Editor& e) {
                          e.getPerformanceOptionsPanel()->updateDspText();
                          e.getPerformanceOptionsPanel()->setVisible (true);
                          e.getPerformanceOptionsPanel()->toFront (false);
                      }) });
    views.push_back ({ "panel-midi-xy", overHome ([] (Editor& e) { e.toggleMidiXyPanel(); }) });
    views.push_back ({ "panel-diagnostics", overHome ([] (Editor& e) { e.showDiagnosticsPanel(); }) });
    views.push_back ({ "panel-updates", overHome ([] (Editor& e) { e.showUpdatesPanel(); }) });
    return views;
}
} // namespace kvane::test
