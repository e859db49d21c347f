#include "content/WavetableMessages.h"

namespace kvane::wavetablemessages
{
juce::String compose (const juce::String& format, const juce::StringArray& parts)
{
    auto text = format;
    for (int i = parts.size(); --i >= 0;)
        text = text.replace ("%" + juce::String (i + 1), parts[i]);
    return text;
}
} // namespace kvane::wavetablemessages
