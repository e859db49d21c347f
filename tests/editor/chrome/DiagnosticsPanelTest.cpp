// The HELP / DIAGNOSTICS panel: its texts in the panel's own language choice,
// the report count, and the support ZIP saved to a folder the test chose
// (a temporary folder, never the user's) through the panel's asynchronous
// chooser and the diagnostics thread.

#include "editor/chrome/KorvaneDiagnosticsPanel.h"
#include "processor/KorvaneAudioProcessor.h"
#include "services/diagnostics/DiagnosticService.h"
#include "ui/ComponentProperties.h"
#include "ui/InterfaceLanguage.h"
#include "ui/Translate.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace juce
{
// JUCE's own one-message step of the Linux message loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// This wording is compared letter for letter with the panel's result line after an export, so a
// change to the panel's English text has to be made here as well. The text below also serves as
// the key given to translate() in the language case.
const juce::String savedText = "ZIP saved. You can share it with support.";
const juce::String failedText = "Could not save the report. Choose another folder.";

// The bytes are read as UTF-8 here because JUCE's plain const char* constructor expects ASCII. The
// expected texts with an ellipsis, curly quotes, a long dash or Polish letters pass through this
// helper; the purely English ones do not need it.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

// Runs posted messages until the condition holds or the time is up.
template <typename Condition>
bool pumpUntil (Condition&& condition, int timeoutMs = 10000)
{
    // The deadline is absolute, so time spent inside dispatched messages counts against the
    // timeout too.
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // The condition is tested before a message is taken, so one that already holds dispatches
    // nothing. With true as its argument the dispatch returns at once when the queue is empty, and
    // the 2 ms sleep then leaves time to the diagnostics thread instead of spinning.
    while (! condition() && juce::Time::getMillisecondCounter() < until)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    // One more test after the loop lets a condition that came true with the last message count as
    // success. Callers that pass a condition which is false for good use the function as a plain
    // "run messages for this long" and ignore the result.
    return condition();
}

// Names come in the order of the archive's directory. A file that is missing or no ZIP gives an
// empty array, and since StringArray's [] returns an empty string when out of range, zipEntries
// (zip)[0] then fails its comparison instead of crashing.
juce::StringArray zipEntries (const juce::File& zip)
{
    juce::ZipFile file (zip);
    juce::StringArray names;
    for (int i = 0; i < file.getNumEntries(); ++i)
        names.add (file.getEntry (i)->filename);
    return names;
}

// Removal is tied to the object's life because a failing ASSERT returns from the test early; the
// destructor still deletes the folder and what the test put in it.
struct TemporaryFolder
{
    // Eight characters of a random UUID keep test runs that share the temporary directory from
    // meeting in one folder.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("korvane-diagnostics-" + juce::Uuid().toString().substring (0, 8));
    TemporaryFolder() { folder.createDirectory(); }
    ~TemporaryFolder() { folder.deleteRecursively(); }
};

// A home folder of a fresh account, in place of the test process's own while
// it lives: only the folders a case makes are there.
struct FreshHome
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("korvane-home-" + juce::Uuid().toString().substring (0, 8));
    // Members are initialised before the constructor's body runs, so this reads the real HOME
    // before setenv replaces it. Reading it in the body after that call would save the temporary
    // path and lose the old one.
    juce::String saved = juce::SystemStats::getEnvironmentVariable ("HOME", {});

    FreshHome()
    {
        // The folder is made before HOME names it, so code that looks up the home folder finds one
        // that exists.
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    // HOME goes back first and the folder is deleted afterwards, so the variable does not name a
    // deleted folder in between.
    ~FreshHome()
    {
        ::setenv ("HOME", saved.toRawUTF8(), 1);
        folder.deleteRecursively();
    }
};

// A chooser that keeps the panel's completion for the test to answer.
struct HeldChooser
{
    juce::String title;
    juce::File defaultFile;
    // Empty until the panel has asked for a target. Calling an empty std::function throws, which
    // is why several tests assert that it is set before they answer.
    std::function<void (const juce::File&)> answer;

    KorvaneDiagnosticsPanel::TargetChooser make()
    {
        // The lambda keeps a pointer to this object, so the HeldChooser must stay where it is and
        // alive for as long as the panel may ask it for a target.
        return [this] (const juce::String& t, const juce::File& f, std::function<void (const juce::File&)> onChosen) {
            title = t;
            defaultFile = f;
            // A new request overwrites the completion of the one before, so a test answers the
            // latest question. The completion stays callable after the panel is destroyed, which
            // the late-answer test relies on.
            answer = std::move (onChosen);
        };
    }
};
} // namespace

// GoogleTest builds a new fixture object for each test, so the processor, its diagnostics service
// and the folder are not shared between tests. The interface language is set through a free
// function and outlives the object, hence the reset on both sides.
class DiagnosticsPanel : public ::testing::Test
{
protected:
    // An ASSERT that fails in SetUp keeps the test body from running, so the English texts are not
    // compared while another language is in force.
    void SetUp() override { ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("en", false)); }
    // The language case ends in German; without this the next test in the process would begin
    // there.
    void TearDown() override { kvane::ui::setInterfaceLanguage ("en", false); }

    KorvaneAudioProcessor processor;
    TemporaryFolder temporary;
};

TEST_F (DiagnosticsPanel, ExportSavesTheZipWhereTheUserChose)
{
    // With a disabled service the export would end in the failed text, so a fault in the setup is
    // told apart here from a fault in the export.
    ASSERT_TRUE (processor.getDiagnosticService().isEnabled());
    KorvaneDiagnosticsPanel panel (processor);
    HeldChooser chooser;
    panel.setTargetChooser (chooser.make());

    // The handler is called directly, so no window or mouse event is needed.
    panel.exportButton.onClick();
    // The panel has to hand over its completion before onClick() returns, since no message is run
    // in between.
    ASSERT_TRUE (chooser.answer != nullptr);
    EXPECT_EQ (chooser.title, "Save local support report");
    EXPECT_TRUE (chooser.defaultFile.getFileName().startsWith ("Korvane-support-")) << chooser.defaultFile.getFileName();
    EXPECT_EQ (chooser.defaultFile.getFileExtension(), ".zip");
    EXPECT_TRUE (chooser.defaultFile.getParentDirectory().isDirectory());

    // A name chosen with another extension is saved as ".zip".
    chooser.answer (temporary.folder.getChildFile ("for support.txt"));
    // Checked before any message is run, so the button and the text show the state between the
    // choice and the result. The button coming back is the signal the tests then wait for.
    EXPECT_FALSE (panel.exportButton.isEnabled());
    EXPECT_EQ (panel.resultLine.getText(), utf8 ("Saving\xe2\x80\xa6"));
    ASSERT_TRUE (pumpUntil ([&] { return panel.exportButton.isEnabled(); }));
    EXPECT_EQ (panel.resultLine.getText(), savedText);

    const auto zip = temporary.folder.getChildFile ("for support.zip");
    ASSERT_TRUE (zip.existsAsFile());
    // The typed extension is replaced, not added to: "for support.txt" becomes "for support.zip",
    // and no file is left under the typed name.
    EXPECT_FALSE (temporary.folder.getChildFile ("for support.txt").exists());
    EXPECT_EQ (zipEntries (zip)[0], "system.txt");
    juce::ZipFile archive (zip);
    std::unique_ptr<juce::InputStream> system (archive.createStreamForEntry (0));
    // ASSERT rather than EXPECT, because the stream is read on the next line and a null one would
    // crash the test.
    ASSERT_NE (system, nullptr);
    // Just the fixed beginning is compared, as the version that follows changes with the build.
    EXPECT_TRUE (system->readEntireStreamAsString().startsWith ("Korvane support report\nversion="));
}

TEST_F (DiagnosticsPanel, TheSaveDialogOpensOnAFolderThatExistsAndSavingThereWorks)
{
    struct Case
    {
        juce::StringArray made;  // folders of the account
        // Null writes no such file at all, which leaves the choice to the folders that exist.
        const char* userDirs;    // its ".config/user-dirs.dirs", if any
        const char* offered;     // the folder the dialog opens on, under the home
    };
    // The rows differ in what the account has. With both "Desktop" and "Documents" made,
    // "Documents" wins; with just "Desktop", that one is offered; and "Dokumente" is found because
    // the user-dirs file names it, not by its own name.
    const Case cases[] {
        { {}, nullptr, "" }, // a fresh account: no Documents, no Desktop
        { { "Desktop" }, nullptr, "Desktop" },
        { { "Desktop", "Documents" }, nullptr, "Documents" },
        { { "Dokumente" }, "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "Dokumente" },
    };
    for (const auto& c : cases)
    {
        // Declared inside the loop and ahead of the panel, so a case starts without the folders of
        // the one before, and HOME is in place before the panel is built and until after it is
        // gone.
        const FreshHome home;
        for (const auto& name : c.made)
            ASSERT_TRUE (home.folder.getChildFile (name).createDirectory().wasOk());
        if (c.userDirs != nullptr)
        {
            // The folder is made first because replaceWithText() does not create missing parent
            // folders.
            ASSERT_TRUE (home.folder.getChildFile (".config").createDirectory().wasOk());
            ASSERT_TRUE (home.folder.getChildFile (".config/user-dirs.dirs").replaceWithText (c.userDirs));
        }
        KorvaneDiagnosticsPanel panel (processor);
        HeldChooser chooser;
        panel.setTargetChooser (chooser.make());

        panel.exportReport();
        ASSERT_TRUE (chooser.answer != nullptr);
        const auto offered = home.folder.getChildFile (c.offered);
        EXPECT_EQ (chooser.defaultFile.getParentDirectory().getFullPathName(), offered.getFullPathName());

        // Saving the name as offered.
        chooser.answer (chooser.defaultFile);
        // An offered folder that did not exist would still bring the button back, but with the
        // failed text, so the wait alone proves nothing and the checks below are needed.
        ASSERT_TRUE (pumpUntil ([&] { return panel.exportButton.isEnabled(); }));
        EXPECT_EQ (panel.resultLine.getText(), savedText) << c.offered;
        // The offered name already ends in ".zip", so the file is expected under exactly that
        // name.
        EXPECT_TRUE (chooser.defaultFile.existsAsFile()) << c.offered;
    }
}

TEST_F (DiagnosticsPanel, UnanswerableOrUnwritableChoicesChangeNothingOrSayWhy)
{
    KorvaneDiagnosticsPanel panel (processor);
    HeldChooser chooser;
    panel.setTargetChooser (chooser.make());

    // Cancelled: nothing happens.
    panel.exportReport();
    // An empty juce::File is the answer that stands for a cancelled chooser.
    chooser.answer (juce::File());
    EXPECT_TRUE (panel.exportButton.isEnabled());
    EXPECT_TRUE (panel.resultLine.getText().isEmpty());

    // A folder that cannot be written: the failed text, the button back.
    panel.exportReport();
    // Two levels are missing, so the write cannot succeed unless something creates them. That the
    // first is still absent at the end shows that a failed export leaves no folders behind.
    chooser.answer (temporary.folder.getChildFile ("missing").getChildFile ("deeper").getChildFile ("report.zip"));
    ASSERT_TRUE (pumpUntil ([&] { return panel.exportButton.isEnabled(); }));
    EXPECT_EQ (panel.resultLine.getText(), failedText);
    EXPECT_FALSE (temporary.folder.getChildFile ("missing").exists());
}

TEST_F (DiagnosticsPanel, ANameThatBecomesAnExistingZipIsReplacedOnlyWhenTheUserSaysSo)
{
    // The chooser warns about the name as typed; the panel puts ".zip" in
    // place of its extension and must not overwrite another file unasked.
    KorvaneDiagnosticsPanel panel (processor);
    // A panel without a size would lay its children out with empty bounds, and empty rectangles
    // intersect nothing, so the overlap checks further down would pass without testing anything.
    panel.setBounds (0, 0, 660, 450);
    HeldChooser chooser;
    panel.setTargetChooser (chooser.make());
    const auto existing = temporary.folder.getChildFile ("notes.zip");
    // Known content that is no ZIP: if it can still be read back, the file was not touched.
    const juce::String keptText = "the user's own notes";

    struct Case
    {
        const char* typed;
        // True when the name after the change of extension exists and differs from the typed one.
        // Typing "notes.txt" leads to the existing "notes.zip" and asks; "other.txt" leads to
        // "other.zip", which is not there.
        bool asks;
    } const cases[] {
        { "notes.txt", true },  // would silently become notes.zip
        { "notes", true },      // the same without an extension
        { "notes.zip", false }, // the chooser itself asked about this very name
        { "other.txt", false }, // nothing to replace
    };
    for (const auto& c : cases)
    {
        // Written anew in each round, because a round that saves to this name leaves a ZIP in
        // place of the text.
        ASSERT_TRUE (existing.replaceWithText (keptText));
        panel.exportReport();
        chooser.answer (temporary.folder.getChildFile (c.typed));
        EXPECT_EQ (panel.isAskingToReplace(), c.asks) << c.typed;
        if (! c.asks)
        {
            ASSERT_TRUE (pumpUntil ([&] { return panel.exportButton.isEnabled(); })) << c.typed;
            EXPECT_EQ (panel.resultLine.getText(), savedText) << c.typed;
            continue;
        }
        // The question names the file that would be replaced, not the one typed: for both
        // "notes.txt" and "notes" it speaks of "notes.zip".
        EXPECT_EQ (panel.resultLine.getText(), utf8 ("\xe2\x80\x9cnotes.zip\xe2\x80\x9d already exists. Replace it?")) << c.typed;
        EXPECT_TRUE (panel.replaceButton.isVisible() && panel.cancelReplaceButton.isVisible());
        EXPECT_FALSE (panel.exportButton.isEnabled()) << "no second export while asking";
        EXPECT_FALSE (panel.resultLine.getBounds().intersects (panel.replaceButton.getBounds()));
        EXPECT_FALSE (panel.resultLine.getBounds().intersects (panel.cancelReplaceButton.getBounds()));
        // The service is flushed before the file is read, so that a write begun before the answer
        // would show in the comparison.
        ASSERT_TRUE (processor.getDiagnosticService().flush());
        EXPECT_EQ (existing.loadFileAsString(), keptText) << c.typed;

        // CANCEL keeps the file and says nothing was saved.
        panel.cancelReplaceButton.onClick();
        EXPECT_FALSE (panel.isAskingToReplace());
        EXPECT_TRUE (panel.exportButton.isEnabled());
        EXPECT_EQ (panel.resultLine.getText(), "Nothing was saved. The existing file is unchanged.");
        ASSERT_TRUE (processor.getDiagnosticService().flush());
        // The condition never holds, so this runs messages for the full 100 ms and gives a late
        // result the time to arrive.
        pumpUntil ([] { return false; }, 100);
        EXPECT_EQ (existing.loadFileAsString(), keptText) << c.typed;

        // Asked again and answered REPLACE: the ZIP takes its place.
        panel.exportReport();
        chooser.answer (temporary.folder.getChildFile (c.typed));
        ASSERT_TRUE (panel.isAskingToReplace()) << c.typed;
        panel.replaceButton.onClick();
        // The question closes at once, while the save is awaited through the button below.
        EXPECT_FALSE (panel.isAskingToReplace());
        ASSERT_TRUE (pumpUntil ([&] { return panel.exportButton.isEnabled(); })) << c.typed;
        EXPECT_EQ (panel.resultLine.getText(), savedText) << c.typed;
        // The old text is no archive and would give no entries, so finding "system.txt" proves
        // that the ZIP replaced it.
        EXPECT_EQ (zipEntries (existing)[0], "system.txt") << c.typed;
    }
    EXPECT_TRUE (temporary.folder.getChildFile ("other.zip").existsAsFile());

    // Closing the panel drops an open question: nothing is written later.
    ASSERT_TRUE (existing.replaceWithText (keptText));
    // JUCE components start hidden, so the panel is shown first; closing it is then a real change
    // from visible to hidden.
    panel.setVisible (true);
    panel.exportReport();
    chooser.answer (temporary.folder.getChildFile ("notes.txt"));
    ASSERT_TRUE (panel.isAskingToReplace());
    panel.closeButton.onClick();
    EXPECT_FALSE (panel.isAskingToReplace());
    EXPECT_TRUE (panel.exportButton.isEnabled());
    // REPLACE is pressed after the question was dropped. The handler must find no remembered
    // target, or the user's file would be overwritten by a panel that is closed.
    panel.replaceButton.onClick();
    ASSERT_TRUE (processor.getDiagnosticService().flush());
    pumpUntil ([] { return false; }, 100);
    EXPECT_EQ (existing.loadFileAsString(), keptText);
}

TEST_F (DiagnosticsPanel, AnswersAfterThePanelIsGoneTouchNothing)
{
    // The chooser answers after the panel closed: no export starts.
    {
        // Declared before the panel and destroyed after it, so the completion it holds can still
        // be called once the panel is gone.
        HeldChooser chooser;
        auto panel = std::make_unique<KorvaneDiagnosticsPanel> (processor);
        panel->setTargetChooser (chooser.make());
        panel->exportReport();
        panel.reset();
        chooser.answer (temporary.folder.getChildFile ("late.zip"));
        ASSERT_TRUE (processor.getDiagnosticService().flush());
        pumpUntil ([] { return false; }, 300);
        EXPECT_FALSE (temporary.folder.getChildFile ("late.zip").exists());
    }

    // The panel closes while the ZIP is written: the ZIP is completed and the
    // result message finds no panel.
    {
        HeldChooser chooser;
        auto panel = std::make_unique<KorvaneDiagnosticsPanel> (processor);
        panel->setTargetChooser (chooser.make());
        panel->exportReport();
        chooser.answer (temporary.folder.getChildFile ("closing.zip"));
        // No message is run between the answer and this line, so the result cannot have reached
        // the panel yet.
        panel.reset();
        const auto zip = temporary.folder.getChildFile ("closing.zip");
        // With no panel there is no button to wait for, so the file itself is the sign. The 300 ms
        // after it let the result message run while its panel no longer exists.
        ASSERT_TRUE (pumpUntil ([&] { return zip.existsAsFile(); }));
        pumpUntil ([] { return false; }, 300);
        EXPECT_EQ (zipEntries (zip)[0], "system.txt");
    }
}

TEST_F (DiagnosticsPanel, TextsFollowThePanelsLanguageChoice)
{
    const struct
    {
        const char* language;
        juce::String title, statusStart, exportText;
    } cases[] = {
        { "en", "HELP / DIAGNOSTICS", "Local log: recording    Exception reports: ", "SAVE SUPPORT ZIP" },
        { "pl", utf8 ("POMOC / DIAGNOSTYKA"), utf8 ("Log lokalny: aktywny    Raporty wyj\xc4\x85tk\xc3\xb3w: "),
          utf8 ("ZAPISZ RAPORT ZIP") },
    };
    for (const auto& c : cases)
    {
        // The language is chosen before the panel is built, as the texts are read straight after
        // construction.
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (c.language, false));
        KorvaneDiagnosticsPanel panel (processor);
        EXPECT_EQ (panel.getComponentID(), "options.diagnostics");
        EXPECT_EQ (panel.title.getText(), c.title) << c.language;
        // The line goes on with the report count, which depends on the machine, so just its
        // beginning is compared.
        EXPECT_TRUE (panel.statusLine.getText().startsWith (c.statusStart)) << panel.statusLine.getText();
        EXPECT_EQ (panel.exportButton.getButtonText(), c.exportText) << c.language;
        EXPECT_EQ (panel.helpText.getText().length() > 200, true) << c.language;
        // Three paragraphs with an empty line between them make 3 + 2 = 5 lines.
        EXPECT_EQ (juce::StringArray::fromLines (panel.helpText.getText()).size(), 5) << c.language; // 3 paragraphs
    }

    // Another language: the English texts through the language service.
    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("de", false));
    KorvaneDiagnosticsPanel panel (processor);
    EXPECT_EQ (panel.title.getText(), kvane::ui::translate ("HELP / DIAGNOSTICS"));
    // Without this check a missing German text would go unnoticed if translate() gave the English
    // back, because both sides of the comparison above would then be equal.
    EXPECT_NE (panel.title.getText(), "HELP / DIAGNOSTICS");
    EXPECT_TRUE (panel.statusLine.getText().startsWith (kvane::ui::translate ("Local log:") + " "
                                                        + kvane::ui::translate ("recording")));
    EXPECT_TRUE (panel.helpText.getText().contains (kvane::ui::translate ("Nothing is uploaded automatically.")));
    EXPECT_TRUE (panel.title.getProperties()[kvane::ui::props::kvaneLiteralText]);

    // The export's result keeps the language the export began in.
    panel.showExportResult (true, true);
    // The literal is split after \xbc because a hex escape takes in all the hex digits that
    // follow, and the "e" of "esz" would be read as one.
    EXPECT_EQ (panel.resultLine.getText(), utf8 ("Raport ZIP zapisany. Mo\xc5\xbc" "esz przekaza\xc4\x87 go do wsparcia."));
    panel.showExportResult (false, false);
    EXPECT_EQ (panel.resultLine.getText(), kvane::ui::translate (failedText));
}

TEST (DiagnosticsPanelCount, OnlyNonEmptyExceptionReportsDirectlyInTheFolderCount)
{
    TemporaryFolder temporary;
    const auto& folder = temporary.folder;
    folder.getChildFile ("a.crash.txt").replaceWithText ("fault");
    folder.getChildFile ("b.crash.txt").replaceWithText ("fault");
    folder.getChildFile ("c.crash.txt").create(); // empty
    folder.getChildFile ("d.log").replaceWithText ("log");
    // File::create() also makes the missing folder "inner", which replaceWithText() on the next
    // line would not do.
    folder.getChildFile ("inner").getChildFile ("e.crash.txt").create();
    folder.getChildFile ("inner").getChildFile ("e.crash.txt").replaceWithText ("fault");
    // Of five files two count: "a" and "b". "c" is empty, "d.log" has another ending, and "e" has
    // content but lies one folder deeper.
    EXPECT_EQ (KorvaneDiagnosticsPanel::countExceptionReports (folder), 2);
    EXPECT_EQ (KorvaneDiagnosticsPanel::countExceptionReports (folder.getChildFile ("absent")), 0);
}

TEST_F (DiagnosticsPanel, ADisabledServiceSaysSoAndItsExportFailsAtOnce)
{
    // A folder that cannot be made (a file stands where it should go).
    const auto blocker = temporary.folder.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    // A path below a regular file cannot become a folder, whatever the rights of the account
    // running the test, so the service starts disabled. It is declared before the panel that will
    // use it and so outlives it.
    kvane::services::diagnostics::DiagnosticService disabled (blocker.getChildFile ("Diagnostics"));
    ASSERT_FALSE (disabled.isEnabled());

    KorvaneDiagnosticsPanel panel (processor);
    // The panel was built on the processor's service; the status line has to change with this
    // call, without a message being run.
    panel.useDiagnosticService (disabled);
    EXPECT_TRUE (panel.statusLine.getText().startsWith (utf8 ("Local log: unavailable \xe2\x80\x94 check folder permissions")))
        << panel.statusLine.getText();

    HeldChooser chooser;
    panel.setTargetChooser (chooser.make());
    panel.exportReport();
    ASSERT_TRUE (chooser.answer != nullptr);
    chooser.answer (temporary.folder.getChildFile ("report.zip"));
    // Two seconds instead of the usual ten, since the failure should be reported without any
    // writing.
    ASSERT_TRUE (pumpUntil ([&] { return panel.exportButton.isEnabled(); }, 2000));
    EXPECT_EQ (panel.resultLine.getText(), failedText);
    EXPECT_FALSE (temporary.folder.getChildFile ("report.zip").exists());
}
