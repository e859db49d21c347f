#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvane::ui
{
// getFrameParameterValue (ParameterBinding.h) for an ID resolved once: a
// painter that reads frame values every frame keeps its IDs as identifiers,
// since making one from a text looks it up in JUCE's global string pool.
double getFrameParameterValue (const juce::Component& component, const juce::Identifier& parameterId, double fallback,
                               bool wantStatic);

// A literal ID beside the two overloads above.
inline double getFrameParameterValue (const juce::Component& component, const char* parameterId, double fallback, bool wantStatic)
{
    return getFrameParameterValue (component, juce::Identifier (parameterId), fallback, wantStatic);
}
} // namespace kvane::ui
