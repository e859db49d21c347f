#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace kvane::test
{
// The process's numbers switched to a comma decimal point, as some hosts do,
// and back at the end: German where the system has it (scripts/install-deps
// generates it), else a locale of nothing but that numeric rule, built in a
// temporary folder. A test skips when isActive() is false.
class CommaDecimalLocale
{
public:
    CommaDecimalLocale()
    {
        if (const char* current = std::setlocale (LC_NUMERIC, nullptr))
            previous = current;
        if (use ("de_DE.UTF-8") || ! juce::File ("/usr/bin/localedef").existsAsFile())
            return;
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kvane-locale", {}, false);
        const auto definition = folder.getChildFile ("comma.def");
        if (! folder.createDirectory() || ! definition.replaceWithText ("LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n"))
            return;
        juce::ChildProcess localedef;
        // -c: the other categories are missing on purpose.
        if (! localedef.start (juce::StringArray { "/usr/bin/localedef", "-c", "-i", definition.getFullPathName(),
                                                   folder.getChildFile ("kvcomma").getFullPathName() }))
            return;
        localedef.waitForProcessToFinish (20000);
        if (const char* path = std::getenv ("LOCPATH"))
            previousLocPath = path;
        hadLocPath = std::getenv ("LOCPATH") != nullptr;
        setenv ("LOCPATH", folder.getFullPathName().toRawUTF8(), 1);
        use ("kvcomma");
    }

    ~CommaDecimalLocale()
    {
        std::setlocale (LC_NUMERIC, previous.c_str());
        if (folder != juce::File())
        {
            if (hadLocPath)
                setenv ("LOCPATH", previousLocPath.c_str(), 1);
            else
                unsetenv ("LOCPATH");
            folder.deleteRecursively();
        }
    }

    bool isActive() const noexcept { return active; }

private:
    bool use (const char* name)
    {
        active = std::setlocale (LC_NUMERIC, name) != nullptr && std::localeconv()->decimal_point[0] == ',';
        return active;
    }

    std::string previous { "C" }, previousLocPath;
    bool hadLocPath = false, active = false;
    juce::File folder;
};

// A processor with no audio, programs or state, for tests that only need
// something to own a parameter tree or a list of parameters.
struct EmptyProcessor : public juce::AudioProcessor
{
    EmptyProcessor() = default;
    explicit EmptyProcessor (const BusesProperties& buses) : juce::AudioProcessor (buses) {}

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// Sets a parameter to a plain (unnormalised) value, as a host would.
inline void setPlainValue (juce::AudioProcessorValueTreeState& state, const juce::String& id, float plain)
{
    auto* p = state.getParameter (id);
    ASSERT_NE (p, nullptr) << id;
    p->setValueNotifyingHost (p->convertTo0to1 (plain));
}
// A text in the encodings that spell its markup other than as plain UTF-8
// bytes, for the refusal tables of the XML file readers: UTF-16 in either
// byte order after its byte-order mark (as a text editor saves it), and
// UTF-8 with each "<!" written over-long ("<" C0 A1), which JUCE's parser
// still reads as "<!".
struct EncodedText
{
    const char* encoding;
    juce::MemoryBlock bytes;
};

inline std::vector<EncodedText> encodingsThatHideMarkup (const juce::String& text)
{
    std::vector<EncodedText> out;
    for (const bool bigEndian : { false, true })
    {
        juce::MemoryOutputStream utf16;
        utf16.writeShort (bigEndian ? (short) 0xfffe : (short) 0xfeff); // FE FF / FF FE
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = static_cast<juce::uint16> (p.getAndAdvance()); // the tests' texts are in the BMP
            bigEndian ? utf16.writeShortBigEndian ((short) c) : utf16.writeShort ((short) c);
        }
        out.push_back ({ bigEndian ? "UTF-16BE" : "UTF-16LE", utf16.getMemoryBlock() });
    }
    auto overLong = text.toStdString();
    for (auto at = overLong.find ("<!"); at != std::string::npos; at = overLong.find ("<!", at))
        overLong.replace (at, 2, "<\xC0\xA1");
    out.push_back ({ "over-long UTF-8", juce::MemoryBlock (overLong.data(), overLong.size()) });
    return out;
}

// The largest absolute difference between two renders, over their common length.
inline float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float largest = 0.0f;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));
    return largest;
}
// The undo history's step names, oldest first; the history is left as it was.
inline juce::StringArray undoStepNames (juce::UndoManager& history)
{
    juce::StringArray names;
    while (history.canUndo())
    {
        names.insert (0, history.getUndoDescription());
        history.undo();
    }
    for (int i = 0; i < names.size(); ++i)
        history.redo();
    return names;
}

} // namespace kvane::test
