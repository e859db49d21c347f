// Banks asked for with requestBank: built on the library's worker, registered
// on the message thread, one bank per id whichever way it was loaded, and
// nothing delivered or registered for a request that was let go. The
// analysis file of such a build is written by the worker after the answer,
// in step with whatever else happens to its table meanwhile.

#include "content/KorvaneWavetableLibrary.h"
#include "WavetableTestSupport.h"

#include <juce_events/juce_events.h>

#include <thread>

#include <gtest/gtest.h>

namespace
{
using Bank = std::shared_ptr<const kvane::WavetableBank>;

class WavetableBankRequest : public kvane::test::PrivateDataRoot
{
protected:
    void SetUp() override
    {
        PrivateDataRoot::SetUp();
        userFolder().createDirectory();
        for (const auto* name : { "Held.wav", "Other.wav" })
            ASSERT_TRUE (kvane::test::writeSineWav (userFolder().getChildFile (name), 8 * 2048));
        library = std::make_unique<KorvaneWavetableLibrary>();
        // The worker waits here while a test holds the build of `heldId`.
        library->beforeWorkerBuild = [this] (const juce::String& id) {
            if (id == heldId)
            {
                entered.signal();
                release.wait (10000);
            }
        };
        library->beforeWorkerOverview = [this] (const juce::String& id) {
            overviewOnMessageThread = overviewOnMessageThread || juce::MessageManager::existsAndIsCurrentThread();
            if (id == heldId)
            {
                entered.signal();
                release.wait (10000);
            }
        };
    }

    void TearDown() override
    {
        release.signal();
        library.reset();
        PrivateDataRoot::TearDown();
    }

    struct Answer
    {
        bool arrived = false;
        Bank bank;
        juce::String error;
    };

    std::shared_ptr<KorvaneWavetableLibrary::BankRequest> request (const juce::String& id, Answer& answer)
    {
        return library->requestBank (id, true, [&answer] (Bank bank, const juce::String& error) {
            answer.arrived = true;
            answer.bank = std::move (bank);
            answer.error = error;
        });
    }

    struct OverviewAnswer
    {
        bool arrived = false;
        KorvaneWavetableLibrary::SourceOverview overview;
    };

    std::shared_ptr<KorvaneWavetableLibrary::OverviewRequest> requestOverview (const juce::String& id, OverviewAnswer& answer)
    {
        return library->requestSourceOverview (id, [&answer] (const KorvaneWavetableLibrary::SourceOverview& overview,
                                                              const juce::String&) {
            answer.arrived = true;
            answer.overview = overview;
        });
    }

    std::unique_ptr<KorvaneWavetableLibrary> library;
    std::atomic<bool> overviewOnMessageThread { false };
    juce::String heldId;
    juce::WaitableEvent entered, release;
};
} // namespace

TEST_F (WavetableBankRequest, BuildsOnTheWorkerAndRegistersAsLoadBankDoes)
{
    Answer answer, shared;
    auto first = request ("user:Held.wav", answer);
    auto second = request ("user:Held.wav", shared);
    EXPECT_FALSE (answer.arrived) << "never answered from inside requestBank";
    ASSERT_TRUE (kvane::test::runMessagesUntil ([&] { return answer.arrived && shared.arrived; }));

    ASSERT_NE (answer.bank, nullptr) << answer.error;
    EXPECT_EQ (shared.bank, answer.bank) << "two requests share one build";
    EXPECT_EQ (library->getBuildCounts().onMessageThread, 0);
    EXPECT_EQ (library->getBuildCounts().elsewhere, 1);

    // Registered as loadBank would have: the entry's analysis, its file and
    // the caches, which now answer with the same object.
    const auto* entry = library->findEntry ("user:Held.wav");
    EXPECT_TRUE (entry->analysed);
    EXPECT_EQ (entry->frames, 8);
    EXPECT_TRUE (kvane::test::runMessagesUntil ([this] { return userFolder().getChildFile ("Held.korvanewt").existsAsFile(); }));
    juce::String error;
    EXPECT_EQ (library->loadBank ("user:Held.wav", error, true), answer.bank);

    // The same tables a synchronous build makes.
    KorvaneWavetableLibrary fresh;
    const auto reference = fresh.loadBank ("user:Held.wav", error, true);
    ASSERT_NE (reference, nullptr) << error;
    EXPECT_TRUE (reference->getTableData() == answer.bank->getTableData());
    EXPECT_EQ (fresh.getBuildCounts().onMessageThread, 1);

    // Asked again: answered from the caches, later, without a build.
    Answer again;
    auto third = request ("user:Held.wav", again);
    EXPECT_FALSE (again.arrived);
    ASSERT_TRUE (kvane::test::runMessagesUntil ([&] { return again.arrived; }));
    EXPECT_EQ (again.bank, answer.bank);
    EXPECT_EQ (library->getBuildCounts().elsewhere, 1);
}

TEST_F (WavetableBankRequest, ASynchronousLoadDuringTheBuildStaysTheOneBankOfTheId)
{
    heldId = "user:Held.wav";
    Answer answer;
    auto pending = request (heldId, answer);
    ASSERT_TRUE (entered.wait (10000));

    // An oscillator's load meanwhile builds at once, as it always has.
    juce::String error;
    const auto loaded = library->loadBank (heldId, error, true);
    ASSERT_NE (loaded, nullptr) << error;
    release.signal();
    ASSERT_TRUE (kvane::test::runMessagesUntil ([&] { return answer.arrived; }));
    EXPECT_EQ (answer.bank, loaded);
    EXPECT_EQ (library->loadBank (heldId, error, true), loaded);
    EXPECT_EQ (library->getNumRecentBanks(), 1u);
}

TEST_F (WavetableBankRequest, ALetGoRequestGetsNoAnswerAndRegistersNothing)
{
    heldId = "user:Held.wav";
    Answer answer;
    auto pending = request (heldId, answer);
    ASSERT_TRUE (entered.wait (10000));
    pending.reset();
    release.signal();
    kvane::test::runPendingMessages (200);

    EXPECT_FALSE (answer.arrived);
    EXPECT_EQ (library->getNumRecentBanks(), 0u);
    EXPECT_FALSE (library->findEntry (heldId)->analysed);
    EXPECT_FALSE (userFolder().getChildFile ("Held.korvanewt").exists());
    EXPECT_EQ (library->getBuildCounts().elsewhere, 0) << "stopped before building";

    // A library closed while its worker builds: the build stops, and its
    // answer, queued for a library that is gone, does nothing.
    Answer orphan;
    auto kept = request ("user:Other.wav", orphan);
    library.reset();
    kvane::test::runPendingMessages (200);
    EXPECT_FALSE (orphan.arrived);
}

TEST_F (WavetableBankRequest, ATableReplacedOrDeletedDuringItsBuildAnswersWithWhatIsThereNow)
{
    // Re-imported under the same name while the old audio is being built:
    // the answer is built from the new file.
    heldId = "user:Held.wav";
    Answer answer;
    auto pending = request (heldId, answer);
    ASSERT_TRUE (entered.wait (10000));
    const auto wav = userFolder().getChildFile ("Held.wav");
    ASSERT_TRUE (kvane::test::writeSineWav (wav, 3 * 2048));
    ASSERT_TRUE (library->importWav (wav).success);
    heldId = {};
    release.signal();
    ASSERT_TRUE (kvane::test::runMessagesUntil ([&] { return answer.arrived; }));
    ASSERT_NE (answer.bank, nullptr) << answer.error;
    EXPECT_EQ (answer.bank->getNumFrames(), 3);
    EXPECT_EQ (library->findEntry ("user:Held.wav")->frames, 3);

    // Deleted while being built: answered as loadBank answers a missing table.
    heldId = "user:Other.wav";
    release.reset();
    Answer deleted;
    auto other = request (heldId, deleted);
    ASSERT_TRUE (entered.wait (10000));
    juce::String error;
    ASSERT_TRUE (library->deleteUserWavetable (heldId, error)) << error;
    release.signal();
    ASSERT_TRUE (kvane::test::runMessagesUntil ([&] { return deleted.arrived; }));
    EXPECT_EQ (deleted.bank, nullptr);
    EXPECT_EQ (deleted.error, "Wavetable is not present in the library.");
    EXPECT_EQ (library->findBuiltBank (heldId, false), nullptr);
    EXPECT_FALSE (userFolder().getChildFile ("Other.korvanewt").exists()) << "no analysis for a deleted WAV";

    // An id the catalogue does not know is answered the same way.
    Answer unknown;
    auto missing = request ("user:Nothing.wav", unknown);
    ASSERT_TRUE (kvane::test::runMessagesUntil ([&] { return unknown.arrived; }));
    EXPECT_EQ (unknown.error, "Wavetable is not present in the library.");
}

TEST_F (WavetableBankRequest, TheAnalysisFileIsWrittenByTheWorkerAfterTheAnswer)
{
    // The worker reads an overview of another WAV after the build and waits
    // there: the analysis file, queued behind it, is not written until then.
    const auto analysis = userFolder().getChildFile ("Held.korvanewt");
    heldId = "user:Other.wav";
    Answer answer;
    OverviewAnswer overview;
    auto pending = request ("user:Held.wav", answer);
    auto holding = requestOverview (heldId, overview);
    ASSERT_TRUE (kvane::test::runMessagesUntil ([&] { return answer.arrived; }));
    ASSERT_NE (answer.bank, nullptr) << answer.error;
    ASSERT_TRUE (entered.wait (10000));
    kvane::test::runPendingMessages (100);
    EXPECT_FALSE (analysis.exists()) << "the hand-back on the message thread wrote the file";

    // The catalogue lists the analysis meanwhile, also after a rescan.
    for (const bool rescanned : { false, true })
    {
        if (rescanned)
            library->rescan();
        const auto* entry = library->findEntry ("user:Held.wav");
        ASSERT_NE (entry, nullptr);
        EXPECT_TRUE (entry->analysed) << rescanned;
        EXPECT_EQ (entry->frames, 8) << rescanned;
    }

    // Written once the worker goes on: what the catalogue lists, in the
    // file's own form.
    release.signal();
    ASSERT_TRUE (kvane::test::runMessagesUntil ([&] { return analysis.existsAsFile(); }));
    const auto listed = *library->findEntry ("user:Held.wav");
    KorvaneWavetableLibrary::Entry reread;
    ASSERT_TRUE (KorvaneWavetableLibrary::readAnalysisCache (listed.file, reread));
    EXPECT_EQ (reread.frameSize, listed.frameSize);
    EXPECT_EQ (reread.frames, 8);
    EXPECT_EQ (reread.sourceFrames, listed.sourceFrames);
    EXPECT_EQ (reread.sampleRate, 48000.0);
    EXPECT_EQ (reread.confidence, listed.confidence);
    EXPECT_EQ (reread.sampledAudio, listed.sampledAudio);
    EXPECT_TRUE (analysis.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<KorvaneWavetable version=\"2\""));
}

TEST_F (WavetableBankRequest, AQueuedAnalysisWriteGivesWayToWhatHappensToItsTableMeanwhile)
{
    // Each case: a table's answer arrives while the worker is held, so its
    // analysis file waits in the queue; then something happens to the table
    // on the message thread; then the worker goes on (or the library closes).
    const auto held = userFolder().getChildFile ("Held.wav");
    const auto analysis = KorvaneWavetableLibrary::getAnalysisFile (held);
    struct Case
    {
        const char* what;
        std::function<void()> meanwhile;
        bool closeTheLibrary;
        int framesOnDisk; // 0: no analysis file
    };
    const Case cases[] {
        { "nothing", [] {}, false, 8 },
        { "re-imported with other audio", [&] {
             ASSERT_TRUE (kvane::test::writeSineWav (held, 3 * 2048));
             ASSERT_TRUE (library->importWav (held).success);
         },
          false, 3 },
        { "deleted", [&] {
             juce::String error;
             ASSERT_TRUE (library->deleteUserWavetable ("user:Held.wav", error)) << error;
         },
          false, 0 },
        { "the library closes", [] {}, true, 8 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        library.reset();
        ASSERT_TRUE (kvane::test::writeSineWav (held, 8 * 2048));
        analysis.deleteFile();
        library = std::make_unique<KorvaneWavetableLibrary>();
        library->beforeWorkerOverview = [this] (const juce::String& id) {
            if (id == heldId)
            {
                entered.signal();
                release.wait (10000);
            }
        };
        heldId = "user:Other.wav";
        release.reset();
        entered.reset();

        Answer answer;
        OverviewAnswer overview;
        auto pending = request ("user:Held.wav", answer);
        auto holding = requestOverview (heldId, overview);
        ASSERT_TRUE (kvane::test::runMessagesUntil ([&] { return answer.arrived; }));
        ASSERT_TRUE (entered.wait (10000));
        ASSERT_FALSE (analysis.exists());

        c.meanwhile();
        if (c.closeTheLibrary)
        {
            // Teardown waits for the held worker: let it go once the queued
            // file is on disk, which only the teardown itself can write now.
            std::thread releaser ([&] {
                for (int i = 0; i < 1000 && ! analysis.existsAsFile(); ++i)
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
                release.signal();
            });
            library.reset();
            releaser.join();
        }
        else
        {
            release.signal();
            ASSERT_TRUE (kvane::test::runMessagesUntil ([&] { return overview.arrived; }));
            // The queue's job runs after the overview: let the worker finish it.
            library.reset();
        }

        if (c.framesOnDisk == 0)
        {
            EXPECT_FALSE (analysis.exists());
            continue;
        }
        KorvaneWavetableLibrary::Entry reread;
        ASSERT_TRUE (KorvaneWavetableLibrary::readAnalysisCache (held, reread));
        EXPECT_EQ (reread.frames, c.framesOnDisk);
    }
}

TEST_F (WavetableBankRequest, RecentBanksPushedOutAfterAWorkerBuildAreStillLetGo)
{
    const int count = (int) KorvaneWavetableLibrary::maxRecentBanks + 2;
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE (kvane::test::writeSineWav (userFolder().getChildFile ("T" + juce::String (i) + ".wav"), 2 * 2048));
    library->rescan();

    std::vector<std::weak_ptr<const kvane::WavetableBank>> built;
    for (int i = 0; i < count; ++i)
    {
        Answer answer;
        auto pending = request ("user:T" + juce::String (i) + ".wav", answer);
        ASSERT_TRUE (kvane::test::runMessagesUntil ([&] { return answer.arrived; }));
        ASSERT_NE (answer.bank, nullptr) << answer.error;
        built.push_back (answer.bank);
    }
    EXPECT_EQ (library->getNumRecentBanks(), KorvaneWavetableLibrary::maxRecentBanks);
    // The oldest two went to the worker to be released.
    EXPECT_TRUE (kvane::test::runMessagesUntil ([&] { return built[0].expired() && built[1].expired(); }));
    EXPECT_FALSE (built.back().expired());
}

TEST_F (WavetableBankRequest, OverviewsAreReadOnTheWorkerAndALetGoOneIsNotAnswered)
{
    // Nothing to read for the factory set or an unknown id: no request.
    OverviewAnswer none;
    EXPECT_EQ (requestOverview ("factory:core", none), nullptr);
    EXPECT_EQ (requestOverview ("user:Nope.wav", none), nullptr);

    OverviewAnswer answer;
    auto held = requestOverview ("user:Other.wav", answer);
    ASSERT_NE (held, nullptr);
    EXPECT_FALSE (answer.arrived) << "never answered from inside requestSourceOverview";
    ASSERT_TRUE (kvane::test::runMessagesUntil ([&] { return answer.arrived; }));
    EXPECT_FALSE (overviewOnMessageThread);

    // What readSourceOverview gives on the spot.
    juce::String error;
    const auto expected = library->readSourceOverview ("user:Other.wav", error);
    ASSERT_TRUE (answer.overview.valid);
    EXPECT_EQ (answer.overview.lengthInSamples, expected.lengthInSamples);
    EXPECT_EQ (answer.overview.minimum, expected.minimum);
    EXPECT_EQ (answer.overview.maximum, expected.maximum);

    // A request let go while its read waits gets no answer; nor does one
    // whose library goes meanwhile.
    heldId = "user:Held.wav";
    for (const bool libraryGoes : { false, true })
    {
        OverviewAnswer dropped;
        auto request = requestOverview ("user:Held.wav", dropped);
        ASSERT_TRUE (entered.wait (10000));
        if (! libraryGoes)
            request.reset();
        release.signal();
        if (libraryGoes)
            library.reset();
        kvane::test::runPendingMessages (100);
        EXPECT_FALSE (dropped.arrived) << libraryGoes;
    }
}
