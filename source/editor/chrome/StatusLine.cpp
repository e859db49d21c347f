/*
 * Decides what the status line reads at a given time. A message is stored with its expiry and the
 * library text it was set over; an evaluation first ends it if that text has changed, then picks
 * the message or the library text. Both steps must be given times from the same clock.
 */
#include "editor/chrome/StatusLine.h"

#include "ui/Translate.h"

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

juce::String shownPresetStatusLine (const juce::String& libraryText)
{
    if (! isPresetStatusLine (libraryText))
        return libraryText;
    // "SOURCE / TYPE / NAME", and a note after a legacy preset's name.
    const juce::String separator (" / ");
    const auto source = libraryText.upToFirstOccurrenceOf (separator, false, false);
    // Only the first two separators split the line, so "User / Bass / Low / High" keeps "Low /
    // High" as its name.
    auto rest = libraryText.fromFirstOccurrenceOf (separator, false, false);
    const auto type = rest.upToFirstOccurrenceOf (separator, false, false);
    auto name = rest.fromFirstOccurrenceOf (separator, false, false);
    const juce::String legacyNote ("  [Legacy v1 - save to upgrade]");
    juce::String note;
    // The note comes off the name so that it can be translated while the name stays as it is.
    if (name.endsWith (legacyNote))
    {
        name = name.dropLastCharacters (legacyNote.length());
        note = "  [" + ui::translate ("Legacy v1 - save to upgrade") + "]";
    }
    // catalogue: "Factory", "User" and "Project", and a preset type (unknown ones stay as they are)
    return ui::translate (source) + separator + ui::translate (type) + separator + name + note;
}

StatusLineView evaluateStatusLine (TransientStatus& status, const juce::String& libraryText, bool keepTransient, double nowMs)
{
    // Ends the message for good: it does not return if the library text later goes back to base.
    if (! keepTransient || libraryText != status.base)
        status.expiryMs = 0.0;

    StatusLineView view;
    // A message set at 1000 ms is active at 3999 and gone at 4000.
    view.messageActive = nowMs < status.expiryMs;
    view.text = view.messageActive ? status.text : libraryText;
    view.literal = ! view.messageActive && isPresetStatusLine (view.text);
    if (view.literal)
        view.text = shownPresetStatusLine (view.text);
    view.colour = ! view.messageActive ? StatusColour::textSecondary
                                       : (status.isError ? StatusColour::accent3 : StatusColour::accent0);
    return view;
}
} // namespace kvane::editor
