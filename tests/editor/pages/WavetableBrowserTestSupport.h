#pragma once

// A wavetable browser over a private data folder, the set-up the WAVETABLE
// page's tests share: the fixture makes the processor and the browser at the
// page's size, and selecting a row waits for what the library's worker hands
// back (the preview bank and, for a user WAV, the source overview).

#include "editor/pages/WavetablePage.h"
#include "processor/KorvaneAudioProcessor.h"

#include "content/WavetableTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace kvane::test
{
class WavetableBrowserView : public PrivateDataRoot
{
protected:
    void TearDown() override
    {
        closeBrowser();
        PrivateDataRoot::TearDown();
    }

    // A sample rate above 0 prepares the processor before the browser opens.
    void openBrowser (double sampleRate = 0.0)
    {
        processor = std::make_unique<KorvaneAudioProcessor>();
        if (sampleRate > 0.0)
            processor->prepareToPlay (sampleRate, 256);
        browser = std::make_unique<KorvaneWavetableBrowser> (*processor);
        browser->setSize (1600, 915);
    }

    // The browser goes before the processor it reads.
    void closeBrowser()
    {
        browser.reset();
        processor.reset();
    }

    void selectId (const juce::String& id)
    {
        const auto& ids = browser->getVisibleIds();
        const auto found = std::find (ids.begin(), ids.end(), id);
        ASSERT_NE (found, ids.end()) << id;
        browser->getList().selectRow ((int) (found - ids.begin()));
        ASSERT_TRUE (runMessagesUntil ([this] {
            return ! browser->isPreviewBankPending() && ! browser->isSourceOverviewPending();
        }));
    }

    std::unique_ptr<KorvaneAudioProcessor> processor;
    std::unique_ptr<KorvaneWavetableBrowser> browser;
};
} // namespace kvane::test
