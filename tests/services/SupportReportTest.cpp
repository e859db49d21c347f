/*
 * Tests for the support report, from its plain text up to the finished ZIP. The lower tests call
 * the text and ZIP functions directly with facts and files they set up themselves, so exact
 * strings and entry orders can be compared. The last test goes through DiagnosticService instead,
 * where the outcome arrives in a callback that the test must wait for. The two ZIP tests work in
 * folders of their own and put the targets beside those folders, not in them.
 */
#include "services/ServiceTestFolders.h"
#include "services/diagnostics/DiagnosticService.h"
#include "services/diagnostics/SupportReport.h"

#include <gtest/gtest.h>

using namespace kvane::services::diagnostics;

namespace
{
// Names come back in the archive's own entry order, so callers can check the order as well as the
// content.
juce::StringArray zipEntryNames (const juce::File& zip)
{
    juce::ZipFile file (zip);
    juce::StringArray names;
    for (int i = 0; i < file.getNumEntries(); ++i)
        names.add (file.getEntry (i)->filename);
    return names;
}

// Builds a name in the shape of a run file, with every number derived from i so that no two match:
// i = 3 with ".log" gives 20260102-080003-203-c0000003.log.
juce::String runName (int i, const char* suffix)
{
    return juce::String::formatted ("20260102-0800%02d-%d-%08x", i, 200 + i, 0xc0000000 + i) + suffix;
}
} // namespace

TEST (SupportReport, TextListsTheInstanceFacts)
{
    SupportReportFacts facts;
    facts.operatingSystem = "Linux";
    facts.polyphony = 64;
    facts.visualQuality = 2;
    facts.activeFxSlots = 3;
    // Three decimals on purpose: the expected text shows 12.35, so the percentages are rounded to
    // two places, and 40.0 still prints both.
    facts.dspAveragePercent = 12.345;
    facts.dspPeakPercent = 40.0;
    facts.lateBlocks = 7;

    // An instance that was never prepared reports a rate and block size of 0.
    EXPECT_EQ (buildSupportReportText (facts),
               "Korvane support report\nversion=1.0.5\nos=Linux\nsample_rate=0\nblock_size=0\npolyphony=64\n"
               "visual_quality=2\nfx_slots=3\ndsp_average_percent=12.35\ndsp_peak_percent=40.00\nlate_blocks=7\n"
               "This report holds no project, audio or MIDI data; it was exported at the user's request.\n");

    facts.sampleRate = 48000.0;
    facts.blockSize = 512;
    const auto text = buildSupportReportText (facts);
    EXPECT_TRUE (text.contains ("\nsample_rate=48000\nblock_size=512\n")) << text;
}

TEST (SupportReport, ResultTextsFollowTheLanguage)
{
    // German is expected to give the English sentence: a language without its own text falls back
    // to English.
    EXPECT_EQ (supportExportResultText (true, "de"), "ZIP saved. You can share it with support.");
    EXPECT_EQ (supportExportResultText (false, "en"), "Could not save the report. Choose another folder.");
    EXPECT_EQ (supportExportResultText (true, "pl"),
               juce::String (juce::CharPointer_UTF8 ("Raport ZIP zapisany. Możesz przekazać go do wsparcia.")));
    EXPECT_EQ (supportExportResultText (false, "pl"),
               juce::String (juce::CharPointer_UTF8 ("Nie udało się zapisać raportu. Wybierz inny folder.")));
}

TEST (SupportReport, ZipHoldsTheTwelveNewestQualifyingRunFiles)
{
    const auto folder = kvane::test::makeServiceTestFolder ("zip");
    // Starting an hour back keeps even the latest stamp, base plus 31 minutes, in the past.
    const auto base = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    for (int i = 0; i < 20; ++i)
    {
        // Runs 0, 4, 8, 12 and 16 become crash reports and the others logs, so both kinds compete
        // for the twelve places. The stamps lie one minute apart, which leaves no ties in the
        // order.
        auto f = folder.getChildFile (runName (i, i % 4 == 0 ? ".crash.txt" : ".log"));
        f.replaceWithText ("run " + juce::String (i));
        f.setLastModificationTime (base + juce::RelativeTime::minutes (i));
    }
    // The newest file is too large; an empty report and foreign files never qualify.
    auto huge = folder.getChildFile (runName (20, ".log"));
    // At 2 MiB and minute 30 this file would come ahead of run 19 if only age counted, so its
    // absence from the list shows the size rule at work.
    huge.replaceWithText (juce::String::repeatedString ("y", 2 * 1024 * 1024));
    huge.setLastModificationTime (base + juce::RelativeTime::minutes (30));
    auto empty = folder.getChildFile (runName (21, ".crash.txt"));
    empty.create();
    empty.setLastModificationTime (base + juce::RelativeTime::minutes (31));
    folder.getChildFile ("notes.log").replaceWithText ("not a run file");
    folder.getChildFile (runName (22, ".running")).replaceWithText ("1");

    const auto target = folder.getSiblingFile ("zip-report.zip");
    ASSERT_TRUE (writeSupportZipFile (folder, target, "Korvane support report\n"));

    juce::StringArray expected { "system.txt" };
    // Counting from 19 down to 8 gives twelve names, newest first, after system.txt. Runs 16, 12
    // and 8 are the crash reports among them.
    for (int i = 19; i >= 8; --i)
        expected.add (runName (i, i % 4 == 0 ? ".crash.txt" : ".log"));
    EXPECT_EQ (zipEntryNames (target), expected);

    juce::ZipFile zip (target);
    std::unique_ptr<juce::InputStream> system (zip.createStreamForEntry (0));
    EXPECT_EQ (system->readEntireStreamAsString(), "Korvane support report\n");
    std::unique_ptr<juce::InputStream> newest (zip.createStreamForEntry (1));
    EXPECT_EQ (newest->readEntireStreamAsString(), "run 19");
    // The wildcard would also match a temporary file left beside the target, so a count of 1 means
    // only the finished ZIP remains.
    EXPECT_EQ (target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "zip-report*").size(), 1);
}

TEST (SupportReport, ServiceExportReportsBackAndLeavesAFailedTargetAlone)
{
    const auto folder = kvane::test::makeServiceTestFolder ("export");
    DiagnosticService service (folder);
    // The event is logged and flushed before any export, so that the log has been written when the
    // ZIP is made.
    service.logEvent (0, 1, 0, 0);
    ASSERT_TRUE (service.flush());

    struct Result
    {
        juce::WaitableEvent done;
        std::atomic<int> value { -1 };
    };

    // Returns 1 or 0 for the reported outcome, -2 when the request is refused and -3 when no
    // callback comes within ten seconds. The callback shares ownership of the result, so one that
    // arrives after the wait has given up still writes to live memory.
    auto exportTo = [&service] (const juce::File& target)
    {
        auto result = std::make_shared<Result>();
        if (! service.requestSupportExport (target, "report", [result] (bool ok)
                                            {
                                                // The value must be stored before the signal, or the
                                                // waiting thread could read the initial -1.
                                                result->value = ok ? 1 : 0;
                                                result->done.signal();
                                            }))
            return -2;
        return result->done.wait (10000) ? result->value.load() : -3;
    };

    const auto good = folder.getSiblingFile ("export-good.zip");
    EXPECT_EQ (exportTo (good), 1);
    const auto names = zipEntryNames (good);
    EXPECT_EQ (names[0], "system.txt");
    EXPECT_TRUE (names.contains (service.getLogFile().getFileName())); // the live log qualifies

    // A target that cannot be replaced (a folder with content) stays as it was.
    const auto occupied = folder.getSiblingFile ("export-occupied.zip");
    occupied.createDirectory();
    occupied.getChildFile ("keep.txt").replaceWithText ("keep");
    EXPECT_EQ (exportTo (occupied), 0);
    EXPECT_EQ (occupied.getChildFile ("keep.txt").loadFileAsString(), "keep");
    // The search covers files only, so the occupied folder itself is not counted; a match would be
    // a leftover from the failed export.
    EXPECT_EQ (folder.getParentDirectory().findChildFiles (juce::File::findFiles, false, "export-occupied*").size(), 0);

    // A target inside a file cannot even be opened.
    const auto blocker = folder.getSiblingFile ("export-blocker");
    blocker.replaceWithText ("x");
    EXPECT_EQ (exportTo (blocker.getChildFile ("r.zip")), 0);
    EXPECT_EQ (blocker.loadFileAsString(), "x");
}
