#pragma once

#include <juce_core/juce_core.h>

// The names of the component properties through which controls, the editor's
// refresh, the pages and the look-and-feel exchange state. A control never asks
// the processor how it should look: whoever knows a fact stores it on the
// control, whoever draws reads it back. Every writer and reader uses these
// constants; the names are part of the program's interface, so each constant
// is spelled exactly like its key.
namespace kvane::ui::props
{
// Parameter binding and live values, on a bound juce::Slider or juce::ComboBox.
inline const juce::Identifier kvaneParameterId { "kvaneParameterId" };                 // string
inline const juce::Identifier kvaneEffectiveValue { "kvaneEffectiveValue" };           // double, plain value
inline const juce::Identifier kvaneEffectivePosition { "kvaneEffectivePosition" };     // double 0-1
inline const juce::Identifier kvaneModLivePosition { "kvaneModLivePosition" };         // double 0-1, only while apart
inline const juce::Identifier kvaneEffectiveChoiceText { "kvaneEffectiveChoiceText" }; // string
inline const juce::Identifier kvaneSceneLocked { "kvaneSceneLocked" };                 // bool
inline const juce::Identifier kvaneModRangeMin { "kvaneModRangeMin" };                 // double 0-1
inline const juce::Identifier kvaneModRangeMax { "kvaneModRangeMax" };                 // double 0-1
inline const juce::Identifier kvaneModRouteCount { "kvaneModRouteCount" };             // int

// Frames, on an ancestor of the controls: parameter ID -> double.
inline const juce::Identifier kvaneStaticFrame { "kvaneStaticFrame" };
inline const juce::Identifier kvaneEffectiveFrame { "kvaneEffectiveFrame" };

// Texts.
inline const juce::Identifier kvaneLiteralText { "kvaneLiteralText" };             // bool: never translated
inline const juce::Identifier kvaneLiteralTooltip { "kvaneLiteralTooltip" };       // bool: the tooltip never translated
inline const juce::Identifier kvaneLiteralItems { "kvaneLiteralItems" };           // array of item IDs never translated
// string, English: the accessibility title where it says more than the visible text
inline const juce::Identifier kvaneAccessibleTitle { "kvaneAccessibleTitle" };
inline const juce::Identifier kvanePlaceholder { "kvanePlaceholder" };             // string, English
inline const juce::Identifier kvanePlaceholderColour { "kvanePlaceholderColour" }; // int, ARGB
inline const juce::Identifier kvaneNominalTextHeight { "kvaneNominalTextHeight" }; // double, height at 100 %

// Appearance.
inline const juce::Identifier accentRole { "accentRole" }; // int: 1-7 accents 1-7, anything else accent 0
inline const juce::Identifier transparent { "transparent" };
inline const juce::Identifier quiet { "quiet" };
inline const juce::Identifier power { "power" };
inline const juce::Identifier fxRow { "fxRow" };
inline const juce::Identifier sourceRow { "sourceRow" };
inline const juce::Identifier primaryAction { "primaryAction" };
inline const juce::Identifier destructiveAction { "destructiveAction" };
inline const juce::Identifier chromeControl { "chromeControl" };
inline const juce::Identifier selected { "selected" };           // sequencer step buttons
inline const juce::Identifier outsideLength { "outsideLength" }; // sequencer step buttons
inline const juce::Identifier paused { "paused" };
inline const juce::Identifier fxFamily { "fxFamily" };         // string
inline const juce::Identifier fxEditorTint { "fxEditorTint" }; // bool

// The keys a binding owns: removed together when a control is unbound, so it
// draws as an unbound control again. Range, frame and appearance keys belong
// to their writers and stay.
inline const juce::Identifier* const bindingKeys[] = {
    &kvaneParameterId,         &kvaneEffectiveValue, &kvaneEffectivePosition, &kvaneModLivePosition,
    &kvaneEffectiveChoiceText, &kvaneSceneLocked,
};
} // namespace kvane::ui::props

namespace kvane::ui
{
// The accent index a control asks for: "accentRole" 1-7 select accents 1-7;
// absent, 0, negative or larger values select accent 0.
inline int accentIndexFromRole (const juce::var& role)
{
    const int value = role.isVoid() ? 0 : static_cast<int> (role);
    return value >= 1 && value <= 7 ? value : 0;
}
} // namespace kvane::ui
