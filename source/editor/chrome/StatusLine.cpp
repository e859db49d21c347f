#include "editor/chrome/StatusLine.h"

namespace kvane::editor
{
void TransientStatus::show (const juce::String& message, bool error, const juce::String& libraryText, double nowMs)
{
    text = message;
    base = libraryText;
    isError = error;
    expiryMs = nowMs + durationMs;
}

bool isPresetStatusLine (const juce::String& text)
{
    return text.startsWith ("Factory / ") || text.startsWith ("User / ") || text.startsWith ("Project / ");
}

StatusLineView evaluateStatusLine (TransientStatus& status, const juce::String& libraryText, bool keepTransient, double nowMs)
{
    if (! keepTransient || libraryText != status.base)
        status.expiryMs = 0.0;

    StatusLineView view;
    view.messageActive = nowMs < status.expiryMs;
    view.text = view.messageActive ? status.text : libraryText;
    view.literal = ! view.messageActive && isPresetStatusLine (view.text);
    view.colour = ! view.messageActive ? StatusColour::textSecondary
                                       : (status.isError ? StatusColour::accent3 : StatusColour::accent0);
    return view;
}
} // namespace kvane::editor
