/*
 * Checks what the library does to the user folder when WAVs are imported, cut into regions or read
 * for an overview, and which message each outcome carries. A test typically writes a source into a
 * scratch folder, imports it, then compares the returned id and message with the files on disk and
 * the library's entries. Refusals are checked by listing the folder before and after, since a
 * failed call must leave it as it was. Regions are opened again with a plain WAV reader, so format
 * and samples are judged apart from the library.
 */
#include "content/KorvaneWavetableLibrary.h"
#include "TestHelpers.h"
#include "WavetableTestSupport.h"

#include <gtest/gtest.h>

#include <string_view>

namespace
{
class WavetableImport : public kvane::test::PrivateDataRoot
{
protected:
    // The reader takes over the stream and keeps the file open for as long as it lives; the true
    // argument has the stream deleted if the format does not recognise it.
    std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& f)
    {
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (f.createInputStream().release(), true));
    }

    // Analysis files are listed along with the WAVs. The names are sorted because a directory
    // search promises no order, and a missing folder simply gives an empty list.
    juce::StringArray userFiles()
    {
        juce::StringArray names;
        for (const auto& f : userFolder().findChildFiles (juce::File::findFiles, false))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    void SetUp() override
    {
        PrivateDataRoot::SetUp();
        library.rescan(); // the fixture's library was made before the private root
    }

    KorvaneWavetableLibrary library;
};
} // namespace

TEST_F (WavetableImport, CopiesIntoTheUserFolderUnderTheFirstFreeName)
{
    const auto pad = scratch ("Pad.wav");
    ASSERT_TRUE (kvane::test::writeSineWav (pad, 131072));

    const auto first = library.importWav (pad);
    ASSERT_TRUE (first.success) << first.message;
    EXPECT_EQ (first.wavetableId, "user:Pad.wav");
    // The percentage depends on the detection's score for this signal, so only the text around it
    // is fixed.
    EXPECT_TRUE (first.message.startsWith ("Imported Pad - 64 frames x 2048 samples (confidence "));
    EXPECT_TRUE (first.message.endsWith ("%)."));

    const auto second = library.importWav (pad);
    ASSERT_TRUE (second.success);
    EXPECT_EQ (second.wavetableId, "user:Pad2.wav");
    // Each import leaves a pair: the copied WAV and its analysis file.
    EXPECT_EQ (userFiles(), juce::StringArray ({ "Pad.korvanewt", "Pad.wav", "Pad2.korvanewt", "Pad2.wav" }));
    ASSERT_NE (library.findEntry ("user:Pad2.wav"), nullptr);
    EXPECT_TRUE (library.findEntry ("user:Pad2.wav")->analysed);

    // A name ending in a digit gets an underscore before the number.
    const auto digit = scratch ("Pad 7.wav");
    ASSERT_TRUE (kvane::test::writeSineWav (digit, 2048));
    ASSERT_TRUE (library.importWav (digit).success);
    // Without the underscore the second copy would be "Pad 72.wav", which reads as another number
    // rather than a second copy.
    EXPECT_EQ (library.importWav (digit).wavetableId, "user:Pad 7_2.wav");

    // Exact single frames report the detection's confidence.
    const auto single = scratch ("One.WAV");
    // The extension is accepted in upper case, and the copy gets a lower-case one.
    ASSERT_TRUE (kvane::test::writeSineWav (single, 2048));
    const auto one = library.importWav (single);
    ASSERT_TRUE (one.success);
    EXPECT_EQ (one.wavetableId, "user:One.wav");
    // 2048 samples are one exact frame, for which detection gives a confidence of 0.92.
    EXPECT_EQ (one.message, "Imported One - 1 frame x 2048 samples (confidence 92%)."); // one frame, in the singular

    // 44200 samples fit no frame size well and are scanned in 22 windows; the message then says so
    // in place of a confidence.
    const auto scan = scratch ("Speech.wav");
    ASSERT_TRUE (kvane::test::writeSineWav (scan, 44200, 100.0));
    EXPECT_EQ (library.importWav (scan).message,
               "Imported Speech - 22 frames x 2048 samples (audio scan; WT POS scans the recording).");
}

TEST_F (WavetableImport, AFileInTheUserFolderIsAnalysedInPlace)
{
    userFolder().createDirectory();
    const auto inPlace = userFolder().getChildFile ("Here.wav");
    ASSERT_TRUE (kvane::test::writeSineWav (inPlace, 2048));
    library.rescan();
    juce::String error;
    // Keeping this pointer holds the old bank alive, so the new bank cannot land on the same
    // address and make the comparison below fail by chance.
    auto held = library.loadBank ("user:Here.wav", error, false);
    ASSERT_NE (held, nullptr);

    // Re-recorded behind the library's back, then imported again.
    ASSERT_TRUE (kvane::test::writeSineWav (inPlace, 131072));
    // The file already lies in the user folder, so it is not copied to a second name. The import
    // has to drop the bank built from the old audio, or the next load would return it again.
    const auto result = library.importWav (inPlace);
    ASSERT_TRUE (result.success);
    EXPECT_EQ (result.wavetableId, "user:Here.wav");
    EXPECT_EQ (userFiles(), juce::StringArray ({ "Here.korvanewt", "Here.wav" }));
    auto rebuilt = library.loadBank ("user:Here.wav", error, false);
    EXPECT_NE (rebuilt, held);
    // 131072 / 2048 = 64, where the first recording held a single frame.
    EXPECT_EQ (rebuilt->getNumFrames(), 64);
}

TEST_F (WavetableImport, RefusalsLeaveNothingBehind)
{
    // The contents are a valid WAV; the extension alone gets it refused. The junk file below is
    // the opposite case, with the right extension and unreadable contents.
    const auto wave = scratch ("Pad.wave");
    ASSERT_TRUE (kvane::test::writeSineWav (wave, 2048));
    const auto junk = scratch ("Junk.wav");
    junk.replaceWithText ("not a riff");

    const struct
    {
        juce::File file;
        const char* message;
    } cases[] = {
        { scratch ("Missing.wav"), "File does not exist." },
        { wave, "Choose a WAV file to import a wavetable or create a source region." },
        { junk, "WAV decoder could not open the file." },
    };
    for (const auto& c : cases)
    {
        const auto result = library.importWav (c.file);
        EXPECT_FALSE (result.success);
        EXPECT_TRUE (result.wavetableId.isEmpty());
        EXPECT_EQ (result.message, c.message);
    }
    EXPECT_TRUE (userFiles().isEmpty());

    // Longer than the importer takes: copied, refused, and the copy removed.
    const auto tooLong = scratch ("Long.wav");
    // One sample over the limit. Writing 8 bits per sample keeps the file to one byte for each.
    std::vector<float> samples ((size_t) KorvaneWavetableLibrary::maxSourceSamples + 1, 0.0f);
    ASSERT_TRUE (kvane::test::writeWav (tooLong, { samples }, 8));
    const auto result = library.importWav (tooLong);
    EXPECT_FALSE (result.success);
    EXPECT_EQ (result.message, "WAV is too long for the wavetable importer (maximum about 16 million samples).");
    EXPECT_TRUE (userFiles().isEmpty());

    // The user folder's place is taken by a file.
    userFolder().deleteRecursively();
    userFolder().replaceWithText ("in the way");
    const auto ok = scratch ("Ok.wav");
    ASSERT_TRUE (kvane::test::writeSineWav (ok, 2048));
    EXPECT_EQ (library.importWav (ok).message, "Cannot create the user wavetable directory.");
}

TEST_F (WavetableImport, FilesHoldingFewerSamplesThanTheirHeaderClaimsAreRefused)
{
    // The header's length is only a claim: a file cut short, or a few bytes
    // claiming millions of samples, would otherwise import padded with silence.
    const auto full = scratch ("Full.wav");
    ASSERT_TRUE (kvane::test::writeSineWav (full, 64 * 2048));
    const auto bytes = kvane::test::fileBytes (full);
    // Copies the first bytes of the full file and leaves the header as it was, so it still claims
    // all 131072 samples.
    const auto cut = [this, &bytes] (const char* name, size_t size) {
        const auto f = scratch (name);
        f.replaceWithData (bytes.getData(), size);
        return f;
    };

    // 4,096 samples (8 KB) under a header that claims 2^24.
    const auto claim = scratch ("Claim.wav");
    ASSERT_TRUE (kvane::test::writeSineWav (claim, 4096));
    auto claimBytes = kvane::test::fileBytes (claim);
    const auto* raw = static_cast<const char*> (claimBytes.getData());
    // The view is given its length because the bytes contain zeros, at which a plain C string
    // would end. The four bytes after the tag hold the chunk's length in bytes.
    const auto data = std::string_view (raw, claimBytes.getSize()).find ("data");
    ASSERT_NE (data, std::string_view::npos);
    // Two bytes per sample, stored little-endian as WAV requires on any host. The claim is exactly
    // the maximum, so the length check lets it through and only the missing samples can cause the
    // refusal.
    const auto claimed = juce::ByteOrder::swapIfBigEndian ((juce::uint32) KorvaneWavetableLibrary::maxSourceSamples * 2);
    claimBytes.copyFrom (&claimed, (int) data + 4, 4);
    claim.replaceWithData (claimBytes.getData(), claimBytes.getSize());

    // The second row is used again further down as cases[1], so the order of the rows matters.
    const struct
    {
        const char* name;
        juce::File file;
    } cases[] = {
        { "cut to 10 %", cut ("Tenth.wav", bytes.getSize() / 10) },
        { "the last sample missing", cut ("Last.wav", bytes.getSize() - 2) },
        { "8 KB claiming 16 M samples", claim },
    };
    for (const auto& c : cases)
    {
        const auto result = library.importWav (c.file);
        EXPECT_FALSE (result.success) << c.name << ": " << result.message;
        EXPECT_TRUE (result.wavetableId.isEmpty()) << c.name;
        EXPECT_EQ (result.message, "Could not decode WAV audio data.") << c.name;
        // Checked after each file, so that a copy left by one refusal is not blamed on the next.
        EXPECT_TRUE (userFiles().isEmpty()) << c.name;
    }

    // The whole file imports as the table it is.
    const auto whole = library.importWav (full);
    ASSERT_TRUE (whole.success) << whole.message;
    EXPECT_TRUE (whole.message.startsWith ("Imported Full - 64 frames x 2048 samples")) << whole.message;

    // A cut file placed in the user folder by hand: its overview is refused
    // and a region is written only from the samples it holds.
    ASSERT_TRUE (cases[1].file.copyFileTo (userFolder().getChildFile ("Cut.wav")));
    library.rescan();
    juce::String error;
    EXPECT_FALSE (library.readSourceOverview ("user:Cut.wav", error).valid);
    EXPECT_EQ (error, "Could not read the source WAV overview.");
    const auto before = userFiles();
    // This half runs from sample 65536 to 131071, and that last sample is the one missing. The
    // first half, asked for below, ends at 65535 and is complete.
    const auto beyond = library.createRegion ("user:Cut.wav", 0.5, 1.0);
    EXPECT_FALSE (beyond.success);
    EXPECT_EQ (beyond.message, "Could not write the selected WAV region.");
    // The failed write must not leave a partial region or an analysis file behind.
    EXPECT_EQ (userFiles(), before);
    const auto within = library.createRegion ("user:Cut.wav", 0.0, 0.5);
    EXPECT_TRUE (within.success) << within.message;
}

TEST_F (WavetableImport, RegionsKeepTheSourceFormatAndNeverReplaceFiles)
{
    // The channels have different periods, so a region that swapped or mixed them would show in
    // the samples read back.
    const auto l = kvane::test::sine (1000, 100.0);
    const auto r = kvane::test::sine (1000, 50.0);
    const auto stereo = scratch ("Pad.wav");
    ASSERT_TRUE (kvane::test::writeWav (stereo, { l, r }, 24, 44100.0));
    ASSERT_TRUE (library.importWav (stereo).success);

    // 10 % to 50 % of 1000 samples is 100 up to but not including 500, so 400 samples. The first
    // one read back is l[100] and the last is r[499].
    const auto region = library.createRegion ("user:Pad.wav", 0.1, 0.5);
    ASSERT_TRUE (region.success) << region.message;
    EXPECT_EQ (region.wavetableId, "user:Pad - Region 10.00-50.00.wav");
    EXPECT_EQ (region.message, "Created Pad - Region 10.00-50.00 (1 frame). Select LOAD TO OSC to use this region.");
    auto reader = openWav (userFolder().getChildFile ("Pad - Region 10.00-50.00.wav"));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->lengthInSamples, 400);
    EXPECT_FALSE (reader->usesFloatingPointData);
    juce::AudioBuffer<float> back (2, 400);
    reader->read (&back, 0, 400, 0, true, true);
    EXPECT_NEAR (back.getSample (0, 0), l[100], 1.0e-6f);
    EXPECT_NEAR (back.getSample (1, 399), r[499], 1.0e-6f);
    // Closes the file before the library writes to the folder again.
    reader.reset();

    // The same range again takes the next free name.
    EXPECT_EQ (library.createRegion ("user:Pad.wav", 0.1, 0.5).wavetableId, "user:Pad - Region 10.00-50.00_2.wav");
    ASSERT_NE (library.findEntry ("user:Pad - Region 10.00-50.00_2.wav"), nullptr);

    // A floating-point source gives a floating-point region.
    const auto floating = scratch ("Float.wav");
    ASSERT_TRUE (kvane::test::writeWav (floating, { l }, 32));
    ASSERT_TRUE (library.importWav (floating).success);
    ASSERT_TRUE (library.createRegion ("user:Float.wav", 0.0, 1.0).success);
    auto floatReader = openWav (userFolder().getChildFile ("Float - Region 0.00-100.00.wav"));
    ASSERT_NE (floatReader, nullptr);
    EXPECT_TRUE (floatReader->usesFloatingPointData);
    EXPECT_EQ (floatReader->bitsPerSample, 32u);
    EXPECT_EQ (floatReader->lengthInSamples, 1000);
}

TEST_F (WavetableImport, RegionRefusals)
{
    const auto source = scratch ("Src.wav");
    ASSERT_TRUE (kvane::test::writeWav (source, { kvane::test::sine (1000, 100.0) }, 16));
    ASSERT_TRUE (library.importWav (source).success);
    const auto inFolder = userFolder().getChildFile ("Src.wav");
    const auto before = userFiles();

    // The end points 0 and 1 are allowed, but an empty, reversed or outside range is not. NaN
    // needs its own row because comparisons with it are false, so a test for start >= end alone
    // would let it pass.
    const struct
    {
        double start, end;
        const char* message;
    } ranges[] = {
        { 0.25, 0.25, "Region START must be before END, within 0-100%." },
        { 0.5, 0.25, "Region START must be before END, within 0-100%." },
        { -0.1, 0.5, "Region START must be before END, within 0-100%." },
        { 0.0, 1.01, "Region START must be before END, within 0-100%." },
        { std::nan (""), 0.5, "Region START must be before END, within 0-100%." },
        { 0.0, 0.031, "Select at least 32 source samples for the region." }, // 31 samples
    };
    for (const auto& c : ranges)
        EXPECT_EQ (library.createRegion ("user:Src.wav", c.start, c.end).message, c.message) << c.start << " " << c.end;
    EXPECT_EQ (userFiles(), before);

    // Exactly 32 samples are enough.
    juce::String error;
    const auto exact = scratch ("exact.wav");
    // Called directly, the writer takes the target path as given, without the library's search for
    // a free name. 3.2 % of 1000 samples is 32.
    EXPECT_TRUE (KorvaneWavetableLibrary::writeRegionWav (inFolder, exact, 0.0, 0.032, error)) << error;
    EXPECT_EQ (openWav (exact)->lengthInSamples, 32);

    EXPECT_FALSE (KorvaneWavetableLibrary::writeRegionWav (inFolder, inFolder, 0.0, 0.5, error));
    EXPECT_EQ (error, "A region needs a new file; existing WAVs are never replaced.");
    // The target exists because the call above wrote it, so these checks depend on their order.
    EXPECT_FALSE (KorvaneWavetableLibrary::writeRegionWav (inFolder, exact, 0.0, 0.5, error));
    EXPECT_EQ (error, "A region needs a new file; existing WAVs are never replaced.");
    EXPECT_FALSE (KorvaneWavetableLibrary::writeRegionWav (scratch ("none.wav"), scratch ("out.wav"), 0.0, 0.5, error));
    EXPECT_EQ (error, "Could not open the source WAV.");

    // decodeWav accepts four channels and uses the first two, but a region is refused. 100 samples
    // are above the minimum of 32, so the channel count is the cause.
    const auto fourChannels = scratch ("quad.wav");
    ASSERT_TRUE (kvane::test::writeWav (fourChannels, { std::vector<float> (100), std::vector<float> (100),
                                                        std::vector<float> (100), std::vector<float> (100) }));
    EXPECT_FALSE (KorvaneWavetableLibrary::writeRegionWav (fourChannels, scratch ("out.wav"), 0.0, 1.0, error));
    EXPECT_EQ (error, "Choose a valid mono or stereo WAV within the import length limit.");
    // Neither of the two refused calls with this target created it.
    EXPECT_FALSE (scratch ("out.wav").exists());

    EXPECT_EQ (library.createRegion ("factory:core", 0.0, 1.0).message, "Select a User WAV to create a region.");
    EXPECT_EQ (library.createRegion ("user:Nope.wav", 0.0, 1.0).message, "Select a User WAV to create a region.");
}

TEST_F (WavetableImport, OverviewBracketsZero)
{
    // No sample is negative or zero, so a minimum of 0 can only come from the overview including
    // the zero line.
    std::vector<float> positive (100, 0.5f);
    positive[99] = 0.75f;
    const auto file = scratch ("Short.wav");
    ASSERT_TRUE (kvane::test::writeWav (file, { positive, positive }, 16, 44100.0));
    ASSERT_TRUE (library.importWav (file).success);

    // The old text must be cleared by a successful read.
    juce::String error { "stale" };
    const auto overview = library.readSourceOverview ("user:Short.wav", error);
    ASSERT_TRUE (overview.valid);
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (overview.lengthInSamples, 100);
    EXPECT_EQ (overview.numChannels, 2);
    EXPECT_EQ (overview.bitsPerSample, 16u);
    EXPECT_EQ (overview.sampleRate, 44100.0);
    // 100 samples spread over 256 columns, so neighbouring columns repeat a sample. Column i
    // starts at i * 100 / 256: 253 gives 98.8 and still shows sample 98, while 254 gives 99.2 and
    // reaches the 0.75 at index 99.
    for (size_t i = 0; i < 256; ++i)
    {
        EXPECT_EQ (overview.minimum[i], 0.0f) << i;
        EXPECT_NEAR (overview.maximum[i], i >= 254 ? 0.75f : 0.5f, 1.0e-3f) << i;
    }

    const auto none = library.readSourceOverview ("factory:core", error);
    // A factory table has no source WAV, which is no error: valid is false and the message stays
    // empty.
    EXPECT_FALSE (none.valid);
    EXPECT_TRUE (error.isEmpty());

    // The library is not rescanned, so its entry remains and the read meets the changed file.
    // Unreadable contents and a missing file give different messages.
    userFolder().getChildFile ("Short.wav").replaceWithText ("garbage");
    EXPECT_FALSE (library.readSourceOverview ("user:Short.wav", error).valid);
    EXPECT_EQ (error, "Could not read the source WAV overview.");
    userFolder().getChildFile ("Short.wav").deleteFile();
    EXPECT_FALSE (library.readSourceOverview ("user:Short.wav", error).valid);
    EXPECT_EQ (error, "Could not open the source WAV.");
}

TEST_F (WavetableImport, ThirtyTwoBitIntegerSourcesGiveFloatRegions)
{
    // JUCE 7.0.5's WAV writer has no 32-bit integer form; such a source's
    // region is written as 32-bit float with the same values.
    juce::MemoryOutputStream out;
    const int samples = 256;
    out.write ("RIFF", 4);
    // The RIFF length leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, plus 1024 bytes of samples.
    out.writeInt (36 + samples * 4);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1); // integer PCM
    out.writeShort (1);
    out.writeInt (48000);
    out.writeInt (48000 * 4);
    out.writeShort (4);
    out.writeShort (32);
    out.write ("data", 4);
    out.writeInt (samples * 4);
    // 0x40000000 is half of the 32-bit full scale, so the sine peaks at 0.5. With 64 samples per
    // cycle the peak falls at index 16, the sample checked at the end.
    for (int i = 0; i < samples; ++i)
        out.writeInt ((int) (0x40000000 * std::sin (2.0 * M_PI * i / 64.0)));
    const auto source = scratch ("Int32.wav");
    source.replaceWithData (out.getData(), out.getDataSize());
    // Makes sure the source really opens as integer audio; a float source would give a float
    // region anyway.
    ASSERT_FALSE (openWav (source)->usesFloatingPointData);

    juce::String error;
    const auto region = scratch ("Int32 region.wav");
    ASSERT_TRUE (KorvaneWavetableLibrary::writeRegionWav (source, region, 0.0, 1.0, error)) << error;
    auto reader = openWav (region);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    juce::AudioBuffer<float> back (1, samples);
    reader->read (&back, 0, samples, 0, true, false);
    EXPECT_NEAR (back.getSample (0, 16), 0.5f, 1.0e-6f);
}

TEST_F (WavetableImport, RegionNamesKeepThePointUnderACommaDecimalLocale)
{
    kvane::test::CommaDecimalLocale comma;
    // Without such a locale the names would have a point in any case and the test would prove
    // nothing, so it is skipped rather than passed.
    if (! comma.isActive())
        GTEST_SKIP() << "no comma-decimal locale could be set";

    const auto pad = scratch ("Pad.wav");
    ASSERT_TRUE (kvane::test::writeSineWav (pad, 131072));
    ASSERT_TRUE (library.importWav (pad).success);
    // 0.125 becomes 12.50 with two decimals; formatting that follows the locale would write 12,50
    // into both the id and the file name.
    const auto region = library.createRegion ("user:Pad.wav", 0.125, 0.5);
    ASSERT_TRUE (region.success) << region.message;
    EXPECT_EQ (region.wavetableId, "user:Pad - Region 12.50-50.00.wav");
    EXPECT_TRUE (userFolder().getChildFile ("Pad - Region 12.50-50.00.wav").existsAsFile());
}
