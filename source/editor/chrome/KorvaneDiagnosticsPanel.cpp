#include "editor/chrome/KorvaneDiagnosticsPanel.h"

#include "editor/chrome/ServicePanelCard.h"
#include "processor/KorvaneAudioProcessor.h"
#include "services/diagnostics/DiagnosticService.h"
#include "services/diagnostics/SupportReport.h"
#include "ui/ComponentProperties.h"
#include "ui/InterfaceLanguage.h"
#include "ui/SelectorControls.h"
#include "ui/Translate.h"

namespace
{
using kvane::ui::translatable;

// One language's texts. The help text is two paragraphs and a third of three
// sentences; the catalogue holds each sentence on its own.
struct PanelTexts
{
    const char* title;
    const char* logStart;
    const char* recording;
    const char* unavailable;
    const char* reportsStart;
    const char* openFolder;
    const char* exportZip;
    const char* close;
    const char* saving;
    const char* chooserTitle;
    const char* help[5];
    const char* replaceQuestion; // %1: the file's name
    const char* replace;
    const char* cancel;
    const char* notReplaced;
};

const PanelTexts english {
    translatable ("HELP / DIAGNOSTICS"),
    translatable ("Local log:"),
    translatable ("recording"),
    translatable ("unavailable — check folder permissions"),
    translatable ("Exception reports:"),
    translatable ("OPEN LOG FOLDER"),
    translatable ("SAVE SUPPORT ZIP"),
    translatable ("CLOSE"),
    translatable ("Saving…"),
    translatable ("Save local support report"),
    { translatable ("Logs record the version, instance lifecycle, state save/restore and technical settings."),
      translatable ("Native reports record an exception code and location inside Korvane. The host may handle an "
                    "exception; a report does not always mean a crash. Abrupt host termination may prevent a report."),
      translatable ("The ZIP contains only our logs, reports and technical settings."),
      translatable ("It holds no project, audio, MIDI or e-mail data."),
      translatable ("Nothing is uploaded automatically.") },
    translatable ("“%1” already exists. Replace it?"),
    translatable ("REPLACE"),
    translatable ("CANCEL"),
    translatable ("Nothing was saved. The existing file is unchanged."),
};

// Shown as written: the panel's own Polish, not the catalogue's.
const PanelTexts polishTexts {
    "POMOC / DIAGNOSTYKA",
    "Log lokalny:",
    "aktywny",
    "niedostępny — sprawdź uprawnienia folderu",
    "Raporty wyjątków:",
    "OTWÓRZ FOLDER LOGÓW",
    "ZAPISZ RAPORT ZIP",
    "ZAMKNIJ",
    "Zapisywanie…",
    "Zapisz lokalny raport diagnostyczny",
    { "Logi zapisują wersję, uruchomienie instancji, odczyt/zapis stanu oraz ustawienia techniczne.",
      "Raport natywny zapisuje kod wyjątku i miejsce w module Korvane. Host może przechwycić taki wyjątek; raport nie "
      "zawsze oznacza awarię. Nagłe zamknięcie hosta może nie pozwolić na zapis raportu.",
      "Eksport ZIP zawiera wyłącznie nasze logi, raporty i ustawienia techniczne.",
      "Nie zawiera projektów, nagrań audio, danych MIDI ani adresów e-mail.",
      "Nic nie jest wysyłane automatycznie." },
    "Plik „%1” już istnieje. Zastąpić go?",
    "ZASTĄP",
    "ANULUJ",
    "Nic nie zapisano. Istniejący plik pozostał bez zmian.",
};

bool interfaceIsPolish()
{
    return kvane::ui::currentLanguageCode() == "pl";
}

// A text of the chosen table in the language it is shown in.
juce::String shown (const char* text, bool polish)
{
    const auto utf8 = juce::String (juce::CharPointer_UTF8 (text)); // both tables hold non-ASCII characters
    if (polish)
        return utf8;
    return kvane::ui::translate (utf8); // catalogue: every English text is marked in the table above
}

juce::String helpTextFor (bool polish)
{
    const auto& t = polish ? polishTexts : english;
    return shown (t.help[0], polish) + "\n\n" + shown (t.help[1], polish) + "\n\n" + shown (t.help[2], polish) + " "
           + shown (t.help[3], polish) + " " + shown (t.help[4], polish);
}

kvane::services::diagnostics::SupportReportFacts factsOf (KorvaneAudioProcessor& processor)
{
    kvane::services::diagnostics::SupportReportFacts facts;
    facts.operatingSystem = juce::SystemStats::getOperatingSystemName();
    facts.sampleRate = processor.getSampleRate();
    facts.blockSize = processor.getBlockSize();
    facts.polyphony = processor.getEffectivePolyphony();
    facts.visualQuality = processor.getUiVisualQuality();
    facts.activeFxSlots = processor.getActiveFxSlotCount();
    facts.dspAveragePercent = processor.getDspLoadAverage();
    facts.dspPeakPercent = processor.getDspLoadPeak();
    facts.lateBlocks = processor.getLateBlockCount();
    return facts;
}

// Where the save dialog opens: the Documents folder. A fresh account may not
// have one yet (the system still names it), and a ZIP saved into a folder that
// is not there fails; then the Desktop, else the home folder, which exist.
juce::File supportZipFolder()
{
    for (const auto location : { juce::File::userDocumentsDirectory, juce::File::userDesktopDirectory, juce::File::userHomeDirectory })
        if (const auto folder = juce::File::getSpecialLocation (location); folder.isDirectory())
            return folder;
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}
} // namespace

KorvaneDiagnosticsPanel::KorvaneDiagnosticsPanel (KorvaneAudioProcessor& p) : processor (p), diagnostics (&p.getDiagnosticService())
{
    setComponentID ("options.diagnostics");
    title.setFont (juce::Font (18.0f, juce::Font::bold));
    helpText.setFont (juce::Font (13.0f));
    helpText.setJustificationType (juce::Justification::topLeft);
    resultLine.setJustificationType (juce::Justification::topLeft);
    openFolderButton.setComponentID ("diagnostics.openFolder");
    exportButton.setComponentID ("diagnostics.export");
    closeButton.setComponentID ("diagnostics.close");
    replaceButton.setComponentID ("diagnostics.replace");
    cancelReplaceButton.setComponentID ("diagnostics.keep");
    kvane::ui::setButtonRole (replaceButton, 4);
    kvane::ui::setButtonRole (cancelReplaceButton, 1);

    // Every text is set in the language it is shown in.
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &title, &statusLine, &helpText, &resultLine, &openFolderButton, &exportButton, &closeButton })
    {
        child->getProperties().set (kvane::ui::props::kvaneLiteralText, true);
        addAndMakeVisible (child);
    }
    // Shown only while a replace question is open.
    for (auto* button : { &replaceButton, &cancelReplaceButton })
    {
        button->getProperties().set (kvane::ui::props::kvaneLiteralText, true);
        addChildComponent (button);
    }

    openFolderButton.onClick = [this] { diagnostics->getFolder().startAsProcess(); };
    exportButton.onClick = [this] { exportReport(); };
    closeButton.onClick = [this] { setVisible (false); };
    replaceButton.onClick = [this] { answerReplace (true); };
    cancelReplaceButton.onClick = [this] { answerReplace (false); };

    refreshTexts();
}

KorvaneDiagnosticsPanel::~KorvaneDiagnosticsPanel() = default;

void KorvaneDiagnosticsPanel::useDiagnosticService (kvane::services::diagnostics::DiagnosticService& service)
{
    diagnostics = &service;
    refreshTexts();
}

int KorvaneDiagnosticsPanel::countExceptionReports (const juce::File& folder)
{
    int count = 0;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.crash.txt"))
        if (file.getSize() > 0)
            ++count;
    return count;
}

void KorvaneDiagnosticsPanel::refreshTexts()
{
    reportCount = countExceptionReports (diagnostics->getFolder());
    applyLanguage();
}

void KorvaneDiagnosticsPanel::applyLanguage()
{
    const bool polish = interfaceIsPolish();
    const auto& t = polish ? polishTexts : english;

    // catalogue: texts of the tables above, shown in the panel's language
    title.setText (shown (t.title, polish), juce::dontSendNotification);
    openFolderButton.setButtonText (shown (t.openFolder, polish)); // catalogue: as above
    exportButton.setButtonText (shown (t.exportZip, polish));      // catalogue: as above
    closeButton.setButtonText (shown (t.close, polish));           // catalogue: as above
    replaceButton.setButtonText (shown (t.replace, polish));       // catalogue: as above
    cancelReplaceButton.setButtonText (shown (t.cancel, polish));  // catalogue: as above
    helpText.setText (helpTextFor (polish), juce::dontSendNotification); // catalogue: as above

    statusLine.setText (shown (t.logStart, polish) + " " + shown (diagnostics->isEnabled() ? t.recording : t.unavailable, polish)
                            + "    " + shown (t.reportsStart, polish) + " " + juce::String (reportCount),
                        juce::dontSendNotification); // catalogue: as above, with the count
    resized(); // the rows turn with the language's reading direction
}

void KorvaneDiagnosticsPanel::exportReport()
{
    const bool polish = interfaceIsPolish();
    const auto& t = polish ? polishTexts : english;
    const auto defaultFile = supportZipFolder().getChildFile ("Korvane-support-" + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S") + ".zip");

    // The answer may come after the panel is gone: it holds only a weak reference.
    auto onChosen = [safe = juce::Component::SafePointer<KorvaneDiagnosticsPanel> (this), polish] (const juce::File& chosen) {
        if (auto* panel = safe.getComponent())
            panel->buildSupportReport (chosen, polish);
    };

    if (targetChooser)
    {
        targetChooser (shown (t.chooserTitle, polish), defaultFile, std::move (onChosen));
        return;
    }

    // A new chooser replaces (and closes) any the panel still holds.
    chooser = std::make_unique<juce::FileChooser> (shown (t.chooserTitle, polish), defaultFile, "*.zip", true);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [onChosen] (const juce::FileChooser& answered) { onChosen (answered.getResult()); });
}

void KorvaneDiagnosticsPanel::buildSupportReport (const juce::File& chosen, bool polish)
{
    if (chosen == juce::File())
        return;

    const auto target = chosen.withFileExtension (".zip");
    if (target != chosen && target.exists())
    {
        askBeforeReplacing (target, polish);
        return;
    }
    startExport (target, polish);
}

void KorvaneDiagnosticsPanel::askBeforeReplacing (const juce::File& target, bool polish)
{
    pendingTarget = target;
    pendingPolish = polish;
    const auto& t = polish ? polishTexts : english;
    // catalogue: a text of the tables above, with the file's name in it
    resultLine.setText (shown (t.replaceQuestion, polish).replace ("%1", target.getFileName()), juce::dontSendNotification);
    // No second export while the question is open.
    exportButton.setEnabled (false);
    replaceButton.setVisible (true);
    cancelReplaceButton.setVisible (true);
    resized();
}

void KorvaneDiagnosticsPanel::answerReplace (bool replace)
{
    if (! isAskingToReplace())
        return;
    const auto target = pendingTarget;
    const bool polish = pendingPolish;
    pendingTarget = juce::File();
    replaceButton.setVisible (false);
    cancelReplaceButton.setVisible (false);
    exportButton.setEnabled (true);
    resized();
    if (replace)
    {
        startExport (target, polish);
        return;
    }
    // catalogue: texts of the tables above, shown in the panel's language
    resultLine.setText (shown ((polish ? polishTexts : english).notReplaced, polish), juce::dontSendNotification);
}

void KorvaneDiagnosticsPanel::visibilityChanged()
{
    if (isVisible() || ! isAskingToReplace())
        return;
    answerReplace (false);
    resultLine.setText ({}, juce::dontSendNotification); // catalogue: cleared
}

void KorvaneDiagnosticsPanel::startExport (const juce::File& target, bool polish)
{
    const auto reportText = kvane::services::diagnostics::buildSupportReportText (factsOf (processor));

    exportButton.setEnabled (false);
    resultLine.setText (shown ((polish ? polishTexts : english).saving, polish), juce::dontSendNotification); // catalogue: as above

    // The result travels to the message thread as a message that finds the
    // panel only if it still exists; the ZIP is written either way.
    const auto post = [safe = juce::Component::SafePointer<KorvaneDiagnosticsPanel> (this), polish] (bool saved) {
        juce::MessageManager::callAsync ([safe, polish, saved] {
            if (auto* panel = safe.getComponent())
                panel->showExportResult (saved, polish);
        });
    };
    if (! diagnostics->requestSupportExport (target, reportText, post))
        post (false);
}

void KorvaneDiagnosticsPanel::showExportResult (bool saved, bool polish)
{
    exportButton.setEnabled (true);
    const auto text = kvane::services::diagnostics::supportExportResultText (saved, polish ? "pl" : "en");
    // catalogue: the service's result sentence, catalogued in English
    resultLine.setText (polish ? text : kvane::ui::translate (text), juce::dontSendNotification);
}

void KorvaneDiagnosticsPanel::paint (juce::Graphics& g)
{
    kvane::editor::paintServicePanelCard (*this, g, 0.5f);
}

void KorvaneDiagnosticsPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    title.setBounds (24, 20, w - 48, 30);
    statusLine.setBounds (24, 58, w - 48, 30);
    helpText.setBounds (24, 94, w - 48, 234);
    // While the replace question is open its two buttons stand right of it.
    const bool asking = replaceButton.isVisible();
    resultLine.setBounds (24, 332, w - 48 - (asking ? 2 * 126 + 20 : 0), 42);
    replaceButton.setBounds (w - 150 - 136, 335, 126, 36);
    cancelReplaceButton.setBounds (w - 150, 335, 126, 36);
    openFolderButton.setBounds (24, h - 60, 205, 36);
    exportButton.setBounds (242, h - 60, 205, 36);
    closeButton.setBounds (w - 150, h - 60, 126, 36);
    kvane::editor::mirrorChildrenForInterfaceDirection (*this);
}
