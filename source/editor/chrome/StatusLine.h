#pragma once

#include <juce_core/juce_core.h>

namespace kvane::editor
{
// The status line shows the preset library's own text, or for three seconds a
// message from an editor action. The message also ends as soon as the library
// text changes (a preset load says more than an old message) or a caller asks
// for the library text outright. Pure: the clock is handed in, so the expiry
// can be tested without waiting.
struct TransientStatus
{
    static constexpr double durationMs = 3000.0;

    juce::String text;
    juce::String base; // the library text when the message was set
    double expiryMs = 0.0;
    bool isError = false;

    void show (const juce::String& message, bool error, const juce::String& libraryText, double nowMs);
};

// Which colour of the theme the line takes.
enum class StatusColour
{
    textSecondary, // the library text
    accent0,       // an active message
    accent3        // an active failure message
};

struct StatusLineView
{
    juce::String text;
    bool literal = false; // a preset line, translated here but for its name
    StatusColour colour = StatusColour::textSecondary;
    bool messageActive = false;
};

// Ends the message when keepTransient is false or the library text moved,
// then says what the line shows at nowMs.
StatusLineView evaluateStatusLine (TransientStatus& status, const juce::String& libraryText, bool keepTransient,
                                   double nowMs);

// True for the library texts that name the loaded preset.
bool isPresetStatusLine (const juce::String& text);

// A preset line of the library ("Factory / Bass / Cutoff") as the status line
// shows it: where the preset comes from and its type in the interface
// language, as the header says them, and its name as it is ("Usine / Basse /
// Cutoff" in French). Other texts come back unchanged.
juce::String shownPresetStatusLine (const juce::String& libraryText);
} // namespace kvane::editor
