/*
 * Keeps one text size for the whole process, loaded from a JSON file on first use, and applies it
 * to text editors. Readers and writers share one static object; setTextSizeIndex changes it in
 * memory first and writes the file only on request. The sizing pass uses the scale current when it
 * runs, so it must run again after a change.
 */
#include "ui/TextSizePreference.h"

#include "platform/AppDataPaths.h"
#include "platform/PreferenceFiles.h"
#include "ui/ComponentProperties.h"

namespace kvane::ui
{
namespace
{
TextSizePreference readPreference()
{
    TextSizePreference preference;
    const auto text = platform::readSmallTextFile (textSizePreferenceFile());
    if (! text.has_value())
        return preference;

    juce::var root;
    if (! juce::JSON::parse (*text, root).wasOk() || ! root.isObject())
        return preference;

    // Only a whole JSON number counts: 110.0 or "110" do not.
    const auto percentage = root["percentage"];
    if (! percentage.isInt() && ! percentage.isInt64())
        return preference;

    // A percentage outside the list, such as 115, matches nothing and leaves the default index 0.
    for (size_t i = 0; i < textSizePercentages.size(); ++i)
        if (static_cast<juce::int64> (percentage) == textSizePercentages[i])
            preference.index = static_cast<int> (i);
    return preference;
}

TextSizePreference& preferenceStorage()
{
    static TextSizePreference preference = readPreference();
    return preference;
}
} // namespace

TextSizePreference& textSizePreference()
{
    return preferenceStorage();
}

int textSizeIndex()
{
    return textSizePreference().index;
}

float textSizeScale()
{
    // Clamped again because textSizePreference hands out a writable reference, through which the
    // index can be set unchecked.
    return static_cast<float> (textSizePercentages[static_cast<size_t> (juce::jlimit (0, 3, textSizeIndex()))]) / 100.0f;
}

juce::File textSizePreferenceFile()
{
    return platform::getKorvaneDataFolder().getChildFile ("Preferences").getChildFile ("text-size.json");
}

bool setTextSizeIndex (int index, bool save)
{
    auto& preference = textSizePreference();
    index = juce::jlimit (0, 3, index);
    if (index != preference.index)
    {
        preference.index = index;
        ++preference.revision;
    }

    if (! save)
        return true;

    auto* object = new juce::DynamicObject();
    object->setProperty ("version", 1);
    // Saves the percentage, not the index, in the whole-number form readPreference accepts.
    object->setProperty ("percentage", textSizePercentages[static_cast<size_t> (index)]);
    return platform::replaceFileWithText (textSizePreferenceFile(), platform::formatPreferenceJson (juce::var (object)));
}

void applyTextSizeToTextEditors (juce::Component& component)
{
    if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
    {
        auto font = editor->getFont();
        if (auto* label = dynamic_cast<juce::Label*> (editor->getParentComponent()))
        {
            // A label's inline editor: the label font already includes the size.
            font = label->getLookAndFeel().getLabelFont (*label);
        }
        else
        {
            auto& properties = editor->getProperties();
            if (! properties.contains (props::kvaneNominalTextHeight))
                properties.set (props::kvaneNominalTextHeight, static_cast<double> (font.getHeight()));
            // With a nominal height of 14, scale 1.2 gives 16.8 and a later 1.1 gives 15.4;
            // scaling the current height instead would give 18.48.
            const auto nominal = static_cast<double> (properties[props::kvaneNominalTextHeight]);
            font = font.withHeight (static_cast<float> (nominal * textSizeScale()));
        }
        editor->setFont (font);
        // setFont covers text added from now on; text already in the editor needs this second
        // call.
        editor->applyFontToAllText (font);
    }

    for (auto* child : component.getChildren())
        applyTextSizeToTextEditors (*child);
}

namespace detail
{
void readTextSizePreferenceAgain()
{
    // Assigns into the existing object, so references handed out earlier stay valid; the revision
    // goes back to 1.
    preferenceStorage() = readPreference();
}
} // namespace detail
} // namespace kvane::ui
