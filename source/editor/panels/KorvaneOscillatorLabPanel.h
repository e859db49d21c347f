#pragma once

#include "editor/panels/KorvaneFmEnvelopeEditor.h"
#include "ui/KorvaneDial.h"
#include "ui/ThemePalette.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class KorvaneAudioProcessor;

// The CHARACTER page's source lab. The source view shows, per oscillator
// A-D, the engine, base wave, CHARACTER and DRIFT with a preview of the wave;
// the FM view shows the shared four-operator bank (algorithm, index
// modulation, operator dials and envelopes) and one switch per oscillator
// that turns FM on or off for it as one named undo step.
class KorvaneOscillatorLabPanel : public juce::Component,
                                  private juce::AudioProcessorValueTreeState::Listener,
                                  private juce::AsyncUpdater
{
public:
    explicit KorvaneOscillatorLabPanel (KorvaneAudioProcessor& processor);
    ~KorvaneOscillatorLabPanel() override;

    void setFmMode (bool fm);
    bool isFmMode() const noexcept { return fmMode; }
    // Tooltips, enablement, switch states and the FM status from the parameters.
    void updateEngineHelp();
    // The FM switch of oscillator 0-3.
    void toggleOscillatorFm (int oscillator);
    // An envelope editor's request for typed entry of point 0-3 of operator 0-3.
    void openExactEntry (int op, int point);

    juce::ComboBox& getSourceBox (int i) { return sourceBoxes[(size_t) i]; }
    KorvaneDial& getSourceDial (int i) { return sourceDials[(size_t) i]; }
    KorvaneDial& getFmDial (int i) { return fmDials[(size_t) i]; }
    juce::TextButton& getFmSwitch (int k) { return fmSwitchButtons[(size_t) k]; }
    juce::Label& getFmStatusLabel() { return fmStatusLabel; }
    KorvaneFmEnvelopeEditor& getEnvelopeEditor (int op) { return *envelopeEditors[(size_t) op]; }

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void parameterChanged (const juce::String&, float) override { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override;
    void addParameterComboBox (juce::ComboBox& box, const juce::String& parameterId, const juce::StringArray& items);
    float rawValue (const juce::String& id) const;
    void drawAlgorithmGraph (juce::Graphics& g, const kvane::ui::ThemePalette& palette, juce::Rectangle<int> area);
    void drawSourcePreview (juce::Graphics& g, const kvane::ui::ThemePalette& palette, int oscillator, juce::Rectangle<int> area);

    KorvaneAudioProcessor& processor;
    bool fmMode = false;
    std::array<juce::ComboBox, 8> sourceBoxes;
    std::array<KorvaneDial, 8> sourceDials;
    std::array<KorvaneDial, 27> fmDials;
    juce::ComboBox algorithmBox, modSourceBox;
    std::array<juce::TextButton, 4> fmSwitchButtons;
    juce::Label fmStatusLabel;
    juce::TextButton helpButton;
    std::array<std::unique_ptr<KorvaneFmEnvelopeEditor>, 4> envelopeEditors;
    std::array<int, 4> returnEngines {};
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboAttachments;
    juce::StringArray listenedParameterIds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneOscillatorLabPanel)
};
