// The wavetable library answers only with the messages of its one list, and
// the WAVETABLE page translates every one of them: a message added to the
// list without its translations, or an answer written outside the list,
// fails here.

#include "content/KorvaneWavetableLibrary.h"
#include "content/WavetableMessages.h"
#include "editor/pages/wavetable/WavetableLibraryMessages.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LanguageCatalogue.h"
#include "ui/Translate.h"

#include "content/WavetableTestSupport.h"
#include "ui/LanguageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
namespace messages = kvane::wavetablemessages;

// The shipped catalogue in German, over a private data folder.
struct WavetableMessageList : kvane::test::PrivateDataRoot
{
    void SetUp() override
    {
        PrivateDataRoot::SetUp();
        language = std::make_unique<kvane::test::LanguageStateGuard>();
        kvane::test::installShippedCatalogue();
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("de", false));
    }

    void TearDown() override
    {
        language.reset();
        PrivateDataRoot::TearDown();
    }

    std::unique_ptr<kvane::test::LanguageStateGuard> language;
};

bool isListed (const juce::String& answer)
{
    return std::any_of (std::begin (messages::all), std::end (messages::all), [&answer] (const char* m) {
        const juce::String listed (m);
        return listed.contains ("%1") ? answer.startsWith (listed.upToFirstOccurrenceOf ("%1", false, false)) : answer == listed;
    });
}
} // namespace

TEST_F (WavetableMessageList, EveryMessageOfTheListIsShownTranslated)
{
    // A name holding a marker stays as it is.
    for (const auto* english : messages::all)
    {
        // The formats written for a single frame are written with one.
        const bool oneFrame = english == messages::importedAudioScanOneFrame || english == messages::importedConfidenceOneFrame
                              || english == messages::regionCreatedOneFrame;
        const juce::StringArray parts { "Take %2", oneFrame ? "1" : "16", "2048", "87.5" };
        const auto written = messages::compose (english, parts);
        const auto shown = kvane::editor::wavetable::shownLibraryMessage (written);
        EXPECT_NE (shown, written) << english;
        EXPECT_EQ (shown, messages::compose (kvane::ui::translate (english), parts)) << english;
        if (juce::String (english).contains ("%1"))
            EXPECT_TRUE (shown.contains ("Take %2")) << shown;
    }
}

TEST_F (WavetableMessageList, WhatTheLibraryAnswersComesFromTheList)
{
    KorvaneWavetableLibrary library;
    userFolder().createDirectory();
    ASSERT_TRUE (userFolder().getChildFile ("Broken.wav").replaceWithText ("no RIFF here"));
    const auto take = scratch ("Take.wav");
    ASSERT_TRUE (kvane::test::writeSineWav (take, 16 * 2048));
    const auto notes = scratch ("Notes.txt");
    ASSERT_TRUE (notes.replaceWithText ("notes"));
    library.rescan();

    // A refusal, a failure or a result of each kind of request.
    juce::StringArray answers;
    answers.add (library.importWav (scratch ("Missing.wav")).message);
    answers.add (library.importWav (notes).message);
    answers.add (library.importWav (take).message);
    answers.add (library.createRegion ("factory:core", 0.2, 0.4).message);
    answers.add (library.createRegion ("user:Take.wav", 0.5, 0.4).message);
    answers.add (library.createRegion ("user:Take.wav", 0.25, 0.5).message);
    juce::String error;
    library.loadBank ("user:Broken.wav", error, false);
    answers.add (error);
    library.loadBank ("user:Nowhere.wav", error, false);
    answers.add (error);
    library.deleteUserWavetable ("factory:core", error);
    answers.add (error);
    library.readSourceOverview ("user:Broken.wav", error);
    answers.add (error);
    for (const auto& answer : answers)
    {
        ASSERT_TRUE (answer.isNotEmpty());
        EXPECT_TRUE (isListed (answer)) << answer;
        EXPECT_NE (kvane::editor::wavetable::shownLibraryMessage (answer), answer) << answer;
    }
}
