#pragma once

#include <juce_core/juce_core.h>

// Upper and lower case of shown texts. juce::String's own case functions ask
// the C library, which in the "C" locale a host or the stand-alone runs in
// maps ASCII only: "Динамика" would stay as it is where English shows
// "DYNAMICS", and "ВРЕМЯ" would not come down. These map the capitals and
// small letters of the Latin, Greek and Cyrillic scripts the catalogue's
// languages write; Turkish (the interface language "tr") keeps its dotted
// and dotless i apart.
namespace kvane::ui
{
juce::juce_wchar lowerLetter (juce::juce_wchar c, bool turkish) noexcept;
juce::juce_wchar upperLetter (juce::juce_wchar c, bool turkish) noexcept;

// In the interface language's rules (Turkish i only there).
juce::String lowerCase (const juce::String& text);
juce::String upperCase (const juce::String& text);
} // namespace kvane::ui
