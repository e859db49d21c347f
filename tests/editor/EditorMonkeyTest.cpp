// A seeded monkey test: thousands of random events on every visible, enabled
// control of every page the editor can reach, then the checks that matter to
// a musician: every parameter finite and inside its range, undo back to where
// the events started restores every parameter, and nothing crashed.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/UndoSteps.h"
#include "editor/chrome/KorvaneDiagnosticsPanel.h"
#include "editor/chrome/KorvaneUpdatesPanel.h"
#include "editor/chrome/PresetDependencyStatus.h"
#include "processor/KorvaneAudioProcessor.h"

#include "editor/EditorTestSupport.h"
#include "editor/chrome/ChromeTestSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace juce
{
// JUCE's own one-message step of the Linux message loop (this build has no
// modal loops, so no runDispatchLoopUntil).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Controls the monkey never touches, because they leave the process:
// - the UPDATES panel and its notice talk to the update server and start
//   the installer;
// - DIAGNOSTICS opens the log folder in the desktop's file manager and its
//   export asks for a file in the system's file chooser;
// - the preset dependency panel's LOCATE / RELINK ask in the file chooser;
// - the wavetable browser's IMPORT WAV asks in the file chooser.
// And the toolbar's UNDO / REDO ("history.*"): the test keeps the history to
// itself, so that it knows where each stretch of events starts.
// Everything else, drawers, menus and the other service panels included, is
// driven.
bool isSkippedSubtree (juce::Component& c)
{
    return dynamic_cast<KorvaneUpdatesPanel*> (&c) != nullptr || dynamic_cast<KorvaneUpdateNotice*> (&c) != nullptr
        || dynamic_cast<KorvaneDiagnosticsPanel*> (&c) != nullptr
        || dynamic_cast<KorvanePresetDependencyPanel*> (&c) != nullptr
        || c.getComponentID().startsWith ("updates.") || c.getComponentID().startsWith ("history.")
        || c.getComponentID() == "wavetable.import";
}

// Every visible, enabled component below root that the user can reach.
void collectTargets (juce::Component& root, std::vector<juce::Component::SafePointer<juce::Component>>& out)
{
    for (auto* child : root.getChildren())
    {
        if (! child->isVisible() || ! child->isEnabled() || isSkippedSubtree (*child))
            continue;
        if (child->getWidth() > 0 && child->getHeight() > 0)
            out.emplace_back (child);
        // A text editor's and a combo box's own children are their insides.
        if (dynamic_cast<juce::TextEditor*> (child) == nullptr && dynamic_cast<juce::ComboBox*> (child) == nullptr)
            collectTargets (*child, out);
    }
}

std::vector<float> parameterValues (KorvaneAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* p : processor.getParameters())
        values.push_back (p->getValue());
    return values;
}

// One undo step that does nothing: it marks where a stretch of events began.
// Clearing or trimming the history deletes it; undoing it says the stretch
// is fully undone.
struct StartMarker : juce::UndoableAction
{
    struct Flags
    {
        bool undone = false, gone = false;
    };
    explicit StartMarker (std::shared_ptr<Flags> f) : flags (std::move (f)) {}
    ~StartMarker() override { flags->gone = true; }
    bool perform() override { return true; }
    bool undo() override
    {
        flags->undone = true;
        return true;
    }
    std::shared_ptr<Flags> flags;
};

class Monkey
{
public:
    Monkey (KorvaneAudioProcessorEditor& e, juce::uint32 seed) : editor (e), random ((juce::int64) seed) {}

    void refreshTargets()
    {
        targets.clear();
        collectTargets (editor, targets);
        controls.clear();
        for (auto& t : targets)
            if (isControl (*t))
                controls.push_back (t);
    }

    // One random event on one random control.
    void step()
    {
        if (targets.empty() || random.nextInt (25) == 0)
            refreshTargets();
        if (targets.empty())
            return;
        // Mostly the standard controls, now and then anything else that
        // takes the mouse (displays, editors of curves, keyboards).
        auto& pool = controls.empty() || random.nextInt (4) == 0 ? targets : controls;
        auto* target = pool[(size_t) random.nextInt ((int) pool.size())].getComponent();
        if (target == nullptr || ! target->isVisible() || ! target->isEnabled())
        {
            refreshTargets();
            return;
        }

        if (auto* slider = dynamic_cast<juce::Slider*> (target))
            driveSlider (*slider);
        else if (auto* combo = dynamic_cast<juce::ComboBox*> (target))
            driveCombo (*combo);
        else if (auto* text = dynamic_cast<juce::TextEditor*> (target))
            driveText (*text);
        else if (auto* button = dynamic_cast<juce::Button*> (target))
            button->triggerClick(); // answered by the message loop
        else if (auto* label = dynamic_cast<juce::Label*> (target))
            driveLabel (*label);
        else
            driveMouse (*target);

        if (random.nextInt (8) == 0)
            pressKey (random.nextBool() ? static_cast<juce::Component&> (editor) : *target);
    }

private:
    juce::Point<float> somewhereIn (juce::Component& c)
    {
        return { random.nextFloat() * (float) c.getWidth(), random.nextFloat() * (float) c.getHeight() };
    }

    void driveSlider (juce::Slider& slider)
    {
        switch (random.nextInt (3))
        {
            case 0:
                slider.setValue (slider.getMinimum() + random.nextDouble() * (slider.getMaximum() - slider.getMinimum()),
                                 juce::sendNotificationSync);
                break;
            case 1:
                wheel (slider);
                break;
            default:
                drag (slider, juce::ModifierKeys::leftButtonModifier);
                break;
        }
    }

    void driveCombo (juce::ComboBox& combo)
    {
        if (combo.getNumItems() > 0)
            combo.setSelectedItemIndex (random.nextInt (combo.getNumItems()), juce::sendNotificationSync);
    }

    void typeInto (juce::TextEditor& text)
    {
        static const char* const words[] = { "a", "Zq", "12", " ", "-3.5", "\xc3\xa9", "%", "" };
        text.insertTextAtCaret (juce::String::fromUTF8 (words[random.nextInt (8)]));
        if (random.nextBool())
            text.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    }

    void driveText (juce::TextEditor& text)
    {
        if (text.isReadOnly())
            return;
        typeInto (text);
        if (random.nextInt (3) == 0)
            text.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }

    void driveLabel (juce::Label& label)
    {
        if (! label.isEditableOnSingleClick() && ! label.isEditableOnDoubleClick())
            return driveMouse (label);
        label.showEditor();
        if (auto* text = label.getCurrentTextEditor())
            typeInto (*text);
        label.hideEditor (random.nextBool());
    }

    void driveMouse (juce::Component& c)
    {
        switch (random.nextInt (4))
        {
            case 0:
                wheel (c);
                break;
            case 1:
                drag (c, juce::ModifierKeys::rightButtonModifier);
                break;
            default:
                drag (c, juce::ModifierKeys::leftButtonModifier
                             | (random.nextInt (5) == 0 ? juce::ModifierKeys::shiftModifier : 0));
                break;
        }
    }

    // A press, a few moves and a release (a click when it did not move).
    void drag (juce::Component& c, int modifierFlags)
    {
        juce::Component::SafePointer<juce::Component> safe (&c);
        const juce::ModifierKeys mods (modifierFlags);
        const auto down = somewhereIn (c);
        c.mouseDown (kvane::test::mouseEvent (c, down, mods, down));
        auto at = down;
        const int moves = random.nextInt (4);
        for (int i = 0; i < moves && safe != nullptr; ++i)
        {
            at = somewhereIn (c);
            c.mouseDrag (kvane::test::mouseEvent (c, at, mods, down, 1, true));
        }
        if (safe != nullptr)
            c.mouseUp (kvane::test::mouseEvent (c, at, mods.withoutMouseButtons(), down, 1, moves > 0));
    }

    void wheel (juce::Component& c)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = (random.nextFloat() - 0.5f) * 0.6f;
        details.isReversed = false;
        details.isSmooth = random.nextBool();
        details.isInertial = false;
        // A later event time each turn: a slider ignores two wheel events at the same instant.
        eventTime += 10;
        const auto position = somewhereIn (c);
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                                  juce::Time (eventTime), position, juce::Time (eventTime), 1, false);
        c.mouseWheelMove (e, details);
    }

    // Keys a musician presses, never the history's own shortcuts: the test
    // keeps undo to itself so that it knows where the history starts.
    void pressKey (juce::Component& c)
    {
        static const int codes[] = { juce::KeyPress::leftKey,   juce::KeyPress::rightKey, juce::KeyPress::upKey,
                                     juce::KeyPress::downKey,   juce::KeyPress::spaceKey, juce::KeyPress::returnKey,
                                     juce::KeyPress::escapeKey, juce::KeyPress::tabKey,   juce::KeyPress::pageUpKey,
                                     juce::KeyPress::pageDownKey, 'a', '1' };
        c.keyPressed (juce::KeyPress (codes[random.nextInt ((int) std::size (codes))]));
    }

    static bool isControl (juce::Component& c)
    {
        return dynamic_cast<juce::Slider*> (&c) != nullptr || dynamic_cast<juce::ComboBox*> (&c) != nullptr
            || dynamic_cast<juce::Button*> (&c) != nullptr || dynamic_cast<juce::TextEditor*> (&c) != nullptr;
    }

    KorvaneAudioProcessorEditor& editor;
    juce::Random random;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
    std::vector<juce::Component::SafePointer<juce::Component>> targets, controls;
};

// Lets the message loop answer clicks, timers and asynchronous updates, then
// closes any menu or message box the events opened: picking menu items and
// answering boxes is not the monkey's job. A box left open would outlive the
// test and, being modal, block the keyboard focus of every test after it.
void pumpMessages()
{
    for (int i = 0; i < 64 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
    juce::PopupMenu::dismissAllActiveMenus();
    for (int i = juce::Component::getNumCurrentlyModalComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent (i)))
            box->exitModalState (0);
}

void expectFiniteAndInRange (KorvaneAudioProcessor& processor, int event)
{
    for (auto* p : processor.getParameters())
    {
        const auto normalised = p->getValue();
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        const auto plain = ranged->convertFrom0to1 (normalised);
        const auto& range = ranged->getNormalisableRange();
        EXPECT_TRUE (std::isfinite (normalised) && std::isfinite (plain))
            << ranged->getParameterID() << " after event " << event;
        EXPECT_TRUE (normalised >= 0.0f && normalised <= 1.0f && plain >= range.start && plain <= range.end)
            << ranged->getParameterID() << " = " << plain << " after event " << event;
    }
}
} // namespace

TEST (EditorMonkey, SeededEventsKeepParametersInRangeAndUndoRestoresTheStart)
{
    // JUCE places a pop-up menu inside the display's monitor area and
    // crashes when there is no display at all, as never happens in a host.
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "the menus the monkey opens need a display (run under xvfb-run)";

    KorvaneAudioProcessor processor;
    kvane::test::ChromeEditor editor (processor);
    ASSERT_NE (editor.editor, nullptr);
    // The editor stays off the display (painting it after every event would
    // cost most of the time), but the menus and pop-ups it opens reach the
    // test display, whose missing window-manager atoms must not end the run.
    kvane::test::ignoreTestDisplayErrors();
    // Deleting a user preset asks in an alert window: the monkey says no.
    editor->getSaveDrawer().askQuestion = [] (const juce::String&, const juce::String&, const juce::String&,
                                              const juce::String&, std::function<void (int)> answer)
    {
        if (answer)
            answer (0);
    };

    auto& tree = processor.getParameterTree();
    auto& history = processor.getUndoManager();
    Monkey monkey (*editor, 0x6b76u);

    constexpr int totalEvents = 3000;
    int event = 0;
    int stretchesChecked = 0;
    // The instrumented build runs several times slower: it gets the time to
    // drive as many events, so a busy machine does not cut the run short.
#if defined(__SANITIZE_ADDRESS__)
    constexpr double budgetMs = 45000.0;
#else
    constexpr double budgetMs = 15000.0;
#endif
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + budgetMs;

    while (event < totalEvents && juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        // Visit the pages in turn, so every page's controls get their share
        // besides what the navigation's own buttons reach.
        editor->showPage (editor->navigationOrder[(size_t) ((event / 60) % KorvaneAudioProcessorEditor::numPages)]);
        monkey.refreshTargets();

        // A stretch of events, short enough that the history keeps all of it:
        // the history holds 30,000 units, and beyond 30 steps it drops the
        // oldest, so "back to the start" is checked stretch by stretch. Every
        // parameter is compared: the settings that are not undoable (skin,
        // visual quality, quality and polyphony overrides, locks) are not
        // parameters, so none needs leaving out.
        kvane::editor::flushParameterTree (tree);
        auto marker = std::make_shared<StartMarker::Flags>();
        history.beginNewTransaction ("monkey start");
        history.perform (new StartMarker (marker));
        const auto start = parameterValues (processor);

        for (int i = 0; i < 60 && event < totalEvents; ++i, ++event)
        {
            monkey.step();
            pumpMessages();
            if (event % 10 == 0)
                editor->runRefreshTick();
        }
        kvane::editor::flushParameterTree (tree);
        expectFiniteAndInRange (processor, event);
        const auto end = parameterValues (processor);
        if (testing::Test::HasFailure())
            return;

        // A preset load clears the history (loading is not an undoable
        // edit), and so does the marker's loss: such a stretch has no start
        // to return to and is left unchecked.
        if (marker->gone || marker->undone)
            continue;
        while (! marker->undone && history.canUndo())
            history.undo();
        ASSERT_TRUE (marker->undone);
        const auto undone = parameterValues (processor);
        const auto& parameters = processor.getParameters();
        for (size_t i = 0; i < start.size(); ++i)
            EXPECT_EQ (undone[i], start[i]) << dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i])->getParameterID()
                                            << " after undoing events up to " << event;
        if (testing::Test::HasFailure())
            return;
        ++stretchesChecked;
        // Redo brings the events' sound back, and the monkey carries on from there.
        while (history.canRedo())
            history.redo();
        EXPECT_EQ (parameterValues (processor), end) << "redoing events up to " << event;
        pumpMessages();
    }

    pumpMessages();
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0) << "a box the events opened is still open";

    // The stretches a preset load cut short are few; most are checked.
    EXPECT_GE (stretchesChecked * 60 * 2, event) << "events " << event;
    EXPECT_GE (event, 1000) << "the machine was too slow to drive enough events";
}
