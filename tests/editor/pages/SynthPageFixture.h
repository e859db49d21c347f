#pragma once

// An open editor at scale 1.0 for the sound page tests (SYNTH, ROUTING,
// CHARACTER), and the look-ups they share: controls by component ID and the
// parameter a control is bound to.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace kvane::test
{
inline juce::Component* findById (juce::Component& root, const juce::String& id)
{
    if (root.getComponentID() == id)
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = findById (*child, id))
            return found;
    return nullptr;
}

template <typename Type>
Type& findControl (juce::Component& root, const juce::String& id)
{
    auto* found = dynamic_cast<Type*> (findById (root, id));
    if (found == nullptr)
        throw std::runtime_error ("no control " + id.toStdString());
    return *found;
}

inline juce::String boundParameter (const juce::Component& control)
{
    return control.getProperties()[kvane::ui::props::kvaneParameterId].toString();
}

inline float plainValue (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    auto* p = tree.getParameter (id);
    return p == nullptr ? std::numeric_limits<float>::quiet_NaN() : p->convertFrom0to1 (p->getValue());
}

// A scene that holds filter 2's cutoff fully: the custom bank at full depth
// with a lane on the cutoff, and the filter allowed to follow. Filter 1, on
// which a lane of the bank starts, is not allowed to.
inline void holdFilterTwoCutoffByAScene (juce::AudioProcessorValueTreeState& tree)
{
    for (const auto& [id, value] : { std::pair { "sceneCustomEnabled", 1.0f }, { "sceneCustom2Target", 14.0f },
                                     { "filter2SceneCutoffEnabled", 1.0f }, { "filter1SceneCutoffEnabled", 0.0f }, { "vectorAmount", 100.0f },
                                     { "sceneCustomRelativeControls", 0.0f } })
        setPlainValue (tree, id, value);
}

// The visible controls of a page (not its background and module visuals,
// which lie behind them by design) never cover one another.
inline void expectNoOverlappingControls (juce::Component& page)
{
    std::vector<juce::Component*> controls;
    for (auto* child : page.getChildren())
        if (child->isVisible() && dynamic_cast<KorvanePageBackground*> (child) == nullptr
            && dynamic_cast<KorvaneModuleVisual*> (child) == nullptr && ! child->getBounds().isEmpty())
            controls.push_back (child);
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE (controls[i]->getBounds().intersects (controls[j]->getBounds()))
                << controls[i]->getComponentID() << " " << controls[i]->getTitle() << " " << controls[i]->getBounds().toString()
                << " / " << controls[j]->getComponentID() << " " << controls[j]->getTitle() << " "
                << controls[j]->getBounds().toString();
}

class SoundPageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.setUiVisualQuality (0);
        editor.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        editor->applyUiScale (1.0f);
    }

    void TearDown() override
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    juce::AudioProcessorValueTreeState& tree() { return processor.getParameterTree(); }
    juce::Component& root() { return editor->getContent(); }
    const std::vector<KorvanePageBackground::SectionFrame>& frames (int background)
    {
        return editor->getPageBackgrounds()[(size_t) background].getSections();
    }

    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor;
};
} // namespace kvane::test
