#include "content/KorvaneWavetableLibrary.h"

#include "platform/AppDataPaths.h"

namespace
{
const juce::String factoryCoreId ("factory:core");

KorvaneWavetableLibrary::Entry makeFactoryCoreEntry()
{
    KorvaneWavetableLibrary::Entry e;
    e.id = factoryCoreId;
    e.name = "Factory Core";
    e.kind = 0;
    e.frameSize = 2048;
    e.frames = 4;
    e.sourceFrames = 4;
    e.confidence = 1.0f;
    e.analysed = true;
    return e;
}
} // namespace

KorvaneWavetableLibrary::KorvaneWavetableLibrary()
{
    rescan();
}

void KorvaneWavetableLibrary::rescan()
{
    entries.clear();
    entries.push_back (makeFactoryCoreEntry());
}

const KorvaneWavetableLibrary::Entry* KorvaneWavetableLibrary::findEntry (const juce::String& id) const
{
    for (const auto& e : entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

std::shared_ptr<const kvane::WavetableBank> KorvaneWavetableLibrary::loadBank (const juce::String& id,
                                                                                juce::String& errorMessage,
                                                                                bool)
{
    if (id == factoryCoreId)
    {
        // The process-wide factory bank lives for the whole process; the
        // shared pointer only lends it out.
        static const std::shared_ptr<const kvane::WavetableBank> factory (&kvane::WavetableBank::getFactoryBank(),
                                                                           [] (const kvane::WavetableBank*) {});
        return factory;
    }

    if (auto cached = bankCache.find (id.toStdString()); cached != bankCache.end())
        if (auto live = cached->second.lock())
            return live;

    errorMessage = "No wavetable frames could be extracted.";
    return {};
}

juce::File KorvaneWavetableLibrary::getUserWavetableFolder()
{
    return kvane::platform::getKorvaneDataFolder().getChildFile ("Wavetables");
}
