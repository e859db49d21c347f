// After any sequence of changes, once the sound is at rest, what the window
// shows is what a freshly opened editor on the same state draws, at every
// scale. Each scenario below changes the state while a page shows, as a user
// or a host would; the window repaints only the areas the editor asked for
// (ScreenOracle.h). After each change the kept screen must equal the editor
// painted whole; at the end every page is shown and compared with a fresh
// editor on the same state, opened without a paint before the one compared.

#include "EditorTestSupport.h"
#include "ScreenOracle.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/UndoSteps.h"
#include "editor/chrome/PresetToolbar.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/InterfaceLanguage.h"
#include "ui/OscillatorCardTraces.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using Editor = KorvaneAudioProcessorEditor;

// Pictures of an animation's phase, which a fresh editor starts at 0: the
// header display's wave runs on while the sound sounds and stops where it
// was, drawn again only once it moved a visible step. Left out of the
// comparisons.
const juce::StringArray animationPhases { "chrome.oled" };

// Faults the oracle found that are still open: in the scenario named, a
// difference on that page that lies within the box (device pixels of the
// window) is reported without failing; one past the box fails. Each is to be
// mended and taken out of this list.
struct OpenFault
{
    const char* scenario;
    int page;
    juce::Rectangle<int> box;
    const char* what;
};
// Device pixels of the window at the scenario's scale. None is open now.
const std::vector<OpenFault> foundStillOpen {};

void report (const kvane::test::PictureDifference& d, const juce::String& message, const char* scenario, int page)
{
    if (d.pixels == 0)
        return;
    const OpenFault* named = nullptr;
    for (const auto& fault : foundStillOpen)
        if (juce::String (fault.scenario) == scenario && fault.page == page)
        {
            if (fault.box.contains (d.box))
            {
                std::printf ("still open (%s): %s\n", fault.what, message.toRawUTF8());
                return;
            }
            named = &fault;
        }
    if (named != nullptr)
        ADD_FAILURE() << message << ", past the open entry's box " << named->box.toString() << " (" << named->what << ")";
    else
        ADD_FAILURE() << message;
}

juce::Image withoutAnimationPhases (const juce::Image& picture, kvane::test::KeptScreen& screen)
{
    auto copy = picture.createCopy();
    juce::Graphics g (copy);
    g.setColour (juce::Colours::black);
    for (const auto& id : animationPhases)
        g.fillRect (screen.areaOf (id));
    return copy;
}

// With KORVANE_ORACLE_PICTURES set to a folder, the two pictures of each
// difference land there as PNG files, to be looked at.
void keepPictures (const juce::String& name, const juce::Image& a, const juce::Image& b, juce::Rectangle<int> box)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("KORVANE_ORACLE_PICTURES", {});
    if (folder.isEmpty())
        return;
    const juce::File dir (folder);
    dir.createDirectory();
    const auto around = box.expanded (12).getIntersection (a.getBounds());
    const auto ca = a.getClippedImage (around).rescaled (around.getWidth() * 3, around.getHeight() * 3, juce::Graphics::lowResamplingQuality);
    const auto cb = b.getClippedImage (around).rescaled (around.getWidth() * 3, around.getHeight() * 3, juce::Graphics::lowResamplingQuality);
    for (const auto& [suffix, picture] :
         { std::pair { "-a.png", &a }, std::pair { "-b.png", &b }, std::pair { "-a-part.png", &ca }, std::pair { "-b-part.png", &cb } })
    {
        juce::PNGImageFormat png;
        const auto file = dir.getChildFile (name.replaceCharacters (" ,:", "___") + suffix);
        file.deleteFile();
        if (auto stream = file.createOutputStream())
            png.writeImageToStream (*picture, *stream);
    }
}
constexpr int everyPage = -1;

struct Session;

struct Scenario
{
    const char* name;
    std::vector<int> pages; // the pages the change is made on, in turn; everyPage for all
    std::function<void (Session&)> setUp; // the state before the editor opens
    std::function<void (Session&, int round)> change; // made once on each page, round 0, 1, ...
    float uiScale = 1.0f;
    float hostScale = 1.0f;
    // The sound moves for ever (modulation that runs free, a vector that
    // orbits): each wait for rest starts with the host stopping the sound, as
    // a stopped transport or audio device does, and the pictures are
    // compared there, a fresh editor opened on the stopped sound too.
    bool hostStopsTheSound = false;
};

struct Session
{
    explicit Session (const Scenario& s) : scenario (s)
    {
        processor.prepareToPlay (48000.0, 256);
    }
    ~Session() { kvane::ui::setInterfaceLanguage ("en", false); }

    void set (const char* id, float value)
    {
        auto* parameter = processor.getParameterTree().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    float get (const char* id) { return processor.getParameterTree().getRawParameterValue (id)->load(); }

    bool open()
    {
        screen = std::make_unique<kvane::test::KeptScreen> (processor, scenario.hostScale);
        if (! screen->isShowing())
            return false;
        editor().setStatusClock ([this] { return juce::Time::getMillisecondCounterHiRes() + clockOffsetMs; });
        // The corner halos turn for ever, and a fresh editor starts them at 0:
        // like the header's wave they never come to rest, so the sessions run
        // without them (HomeHaloArcs checks their partial repaints).
        processor.setUiVectorAtmosphere (processor.getUiVectorAtmosphere() & ~2);
        editor().applyUiScale (scenario.uiScale);
        return true;
    }
    Editor& editor() { return screen->editor(); }

    // The message loop runs, the sound plays on, the screen paints what is
    // asked for, until the editor asks for nothing (but the animations' areas).
    void settle (const juce::String& when)
    {
        if (scenario.hostStopsTheSound)
            sound.setRunning (false);
        // The header's meter animates after a loud sound, but not for ever:
        // its peak holds a second and falls 12 dB a second to the floor, so
        // the wait gives it that long on top.
        const double statusNow = 0.001 * (juce::Time::getMillisecondCounterHiRes() + clockOffsetMs);
        const double limit = restWaitSeconds + editor().getOutputMeter().ballistics.secondsToFloor (statusNow);
        if (kvane::test::settle (*screen, sound, limit, animationPhases))
            return;
        juce::String asked;
        kvane::test::PictureDifference stillAsked { 1, screen->lastAskedAreas().getBounds() };
        for (const auto& area : screen->lastAskedAreas())
            asked << area.toString() << " (" << screen->describe (area) << "); ";
        report (stillAsked,
                juce::String (scenario.name) + ", " + when + ": not at rest after " + juce::String (limit, 1) + " s, still asking for " + asked,
                scenario.name, editor().getCurrentPage());
    }
    // Long enough for a loaded machine; a window at rest ends the wait within a third of a second.
    static constexpr double restWaitSeconds = 5.0;

    void loadPreset (const char* name)
    {
        auto& library = processor.getPresetLibrary();
        const auto& presets = library.getFactoryPresets();
        for (size_t k = 0; k < presets.size(); ++k)
            if (juce::String (presets[k].name) == name)
            {
                ASSERT_TRUE (library.loadFactoryPreset ((int) k)) << name;
                return;
            }
        FAIL() << "no built-in preset " << name;
    }
    // A route from a source to a destination in the first modulation slot the sound leaves free.
    void route (float source, float destination, float amount)
    {
        for (int slot = 1; slot <= 64; ++slot)
        {
            const auto stem = "mod" + juce::String (slot);
            if (get ((stem + "Source").toRawUTF8()) != 0.0f || get ((stem + "Destination").toRawUTF8()) != 0.0f)
                continue;
            set ((stem + "Source").toRawUTF8(), source);
            set ((stem + "Destination").toRawUTF8(), destination);
            set ((stem + "Amount").toRawUTF8(), amount);
            set ((stem + "Enabled").toRawUTF8(), 1.0f);
            return;
        }
        FAIL() << "no free modulation slot";
    }
    // Plays for a while of sound, faster than real time: the editor's refresh
    // ticks once per 1/30 s of sound (its rate at the default visual
    // quality), the screen painting what each tick asked for.
    void play (double seconds)
    {
        sound.setRunning (true);
        sound.setHeld (false);
        for (double t = 0.0; t < seconds; t += 1.0 / 30.0)
        {
            sound.render (1.0 / 30.0);
            editor().runRefreshTick();
            while (juce::dispatchNextMessageOnSystemQueue (true))
            {
            }
            screen->paintAskedAreas();
        }
    }
    // The host plays on in real time, the editor's and HOME's timers running
    // as in a host, the screen painting what each turn asks for. Returns how
    // many turns asked for the whole of HOME's page.
    int playInRealTime (double seconds)
    {
        sound.setRunning (true);
        sound.setHeld (false);
        int wholeHomeAsked = 0;
        for (const double end = juce::Time::getMillisecondCounterHiRes() + 1000.0 * seconds; juce::Time::getMillisecondCounterHiRes() < end;)
        {
            sound.render (0.02);
            juce::Thread::sleep (20);
            while (juce::dispatchNextMessageOnSystemQueue (true))
            {
            }
            if (screen->paintAskedAreas() && editor().getCurrentPage() == Editor::homePage
                && screen->lastAskedAreas().containsRectangle (areaOnScreen (*editor().getDashboard(), editor().getDashboard()->getLocalBounds())))
                ++wholeHomeAsked;
        }
        return wholeHomeAsked;
    }
    // An area of a component of the editor, in the window's device pixels.
    juce::Rectangle<int> areaOnScreen (juce::Component& c, juce::Rectangle<int> area)
    {
        return editor().getLocalArea (&c, area.toFloat()).transformedBy (editor().getTransform()).getSmallestIntegerContainer();
    }

    // A host moves a parameter in small steps, the editor refreshing between them.
    void glide (const char* id, float to, int steps)
    {
        const float from = get (id);
        for (int k = 1; k <= steps; ++k)
        {
            set (id, from + (to - from) * (float) k / (float) steps);
            play (0.04);
        }
    }

    // The kept screen against the same editor painted whole.
    void expectScreenAsPaintedWhole (const juce::String& when)
    {
        settle (when);
        const auto whole = withoutAnimationPhases (screen->paintWhole(), *screen);
        const auto kept = withoutAnimationPhases (screen->shown(), *screen);
        const auto d = kvane::test::comparePictures (kept, whole);
        if (d.pixels > 0)
            keepPictures (juce::String (scenario.name) + " " + when, kept, whole, d.box);
        const auto message = juce::String (scenario.name) + ", " + when + ": " + juce::String (d.pixels)
                             + " pixels differ from the editor painted whole, in " + d.box.toString() + " (" + screen->describe (d.box) + ")";
        report (d, message, scenario.name, editor().getCurrentPage());
    }

    const Scenario& scenario;
    KorvaneAudioProcessor processor;
    kvane::test::PlayingProcessor sound { processor };
    std::unique_ptr<kvane::test::KeptScreen> screen;
    double clockOffsetMs = 0.0;
};

// ENV 2 routed to filter 1's cutoff: a held note lifts the cutoff, and the
// envelope's decay brings it back to within a fraction of a pixel of its own value.
void envelopeOnCutoff (Session& r)
{
    r.set ("mod1Source", 3.0f);
    r.set ("mod1Destination", 3.0f);
    r.set ("mod1Amount", 30.0f);
    r.set ("mod1Enabled", 1.0f);
    r.set ("filterCutoffHz", 1000.0f);
    r.set ("env2DecayMs", 1500.0f);
}

void holdAndRelease (Session& r, double seconds)
{
    r.sound.noteOn (60);
    r.play (seconds);
    r.sound.noteOff (60);
    r.play (0.5);
}

// A four-note chord held, released, and the sound left to ring out.
void chordThenRest (Session& r, double held, double rest)
{
    for (const int note : { 48, 55, 60, 64 })
        r.sound.noteOn (note);
    r.play (held);
    for (const int note : { 48, 55, 60, 64 })
        r.sound.noteOff (note);
    r.play (rest);
}

// Plays on until the last voice has rung out (a pad's long release), or for at most a minute of sound.
void ringOut (Session& r)
{
    for (double t = 0.0; t < 60.0 && r.processor.getDspActiveVoices() > 0; t += 0.5)
        r.play (0.5);
    r.play (0.5);
}

// The modulation matrix's codes of Macro 1 (a source) and Vector X (a destination).
constexpr float macro1Source = 8.0f, vectorXDestination = 27.0f;

const std::vector<Scenario>& scenarios()
{
    static const std::vector<Scenario> table {
        // A knob whose effective value glides back to its own value by less
        // than a visible step: its modulated look and its number must go.
        { "KnobGlidesBackWithinAStep", { Editor::synthPageIndex, Editor::homePage }, envelopeOnCutoff,
          [] (Session& r, int) {
              r.sound.noteOn (60);
              r.play (3.0);
              // SYNTH shows no view that moves with a held note at rest.
              if (r.editor().getCurrentPage() == Editor::synthPageIndex)
                  r.expectScreenAsPaintedWhole ("with the note held");
              r.sound.noteOff (60);
              r.play (0.5);
          },
          Editor::defaultUiScale },
        // With the static interface the status strip still reads the polyphony in force.
        { "StaticStripFollowsThePolyphony", { everyPage }, [] (Session& r) { r.processor.setUiVisualQuality (0); },
          [] (Session& r, int round) { r.set ("voiceLimit", round % 2 == 0 ? 4.0f : 1.0f); } },
        // A sound of one channel on both sides: the correlation stands at +1.
        { "OutputCorrelationAtOne", { Editor::outputPageIndex }, nullptr, [] (Session& r, int) { holdAndRelease (r, 1.5); } },
        // A macro routed to Vector X, moved by the host: the effective
        // position moves without the parameter, and with the Sculpt on it
        // reshapes VECTOR CORE's surface and the oscillator cards' traces.
        { "VectorCoreFollowsAMacroOnVectorX", { Editor::homePage },
          [] (Session& r) {
              r.route (macro1Source, vectorXDestination, 60.0f);
              r.set ("vectorSculptMode", 1.0f); // Sharpen
              r.set ("vectorSculptAmount", 100.0f);
          },
          [] (Session& r, int) { r.glide ("macro1", 100.0f, 8); } },
        // Built-in sounds that move. A macro on Vector X of a vector that
        // orbits, moved by the host while no note plays: the cards' traces
        // follow it and come to rest with it.
        { "VectorOrbitMotionMacroMovesInSilence", { Editor::homePage },
          [] (Session& r) {
              r.loadPreset ("Vector Orbit Motion");
              r.route (macro1Source, vectorXDestination, 60.0f);
          },
          [] (Session& r, int) { r.glide ("macro1", 100.0f, 8); }, 1.0f, 1.0f, true },
        // A chord held, released and rung out: the cards' traces, which moved
        // with it, rest where a fresh editor draws them.
        { "CathedralGlassChordRungOut", { Editor::homePage }, [] (Session& r) { r.loadPreset ("Cathedral Glass"); },
          [] (Session& r, int) { chordThenRest (r, 3.0, 5.0); }, 1.0f, 1.0f, true },
        { "NuclearAtmosphereChordRungOut", { Editor::homePage, Editor::outputPageIndex },
          [] (Session& r) { r.loadPreset ("Nuclear Atmosphere"); }, [] (Session& r, int) { chordThenRest (r, 3.0, 8.0); }, 1.0f, 1.0f, true },
        // HOME at the larger scales: what the kept pictures copy is what a
        // paint draws there.
        { "HomeAt90", { Editor::homePage }, nullptr, [] (Session& r, int) { r.play (0.3); }, 0.9f },
        { "HomeAt125", { Editor::homePage }, nullptr, [] (Session& r, int) { r.play (0.3); }, 1.25f },
        { "HomeAt150", { Editor::homePage }, nullptr, [] (Session& r, int) { r.play (0.3); }, 1.5f },
        { "HomeAt200", { Editor::homePage }, nullptr, [] (Session& r, int) { r.play (0.3); }, 1.0f, 2.0f },

        { "ThemeChanges", { everyPage }, nullptr, [] (Session& r, int round) { r.processor.setUiSkin ((round * 5 + 3) % 13); } },
        { "ScaleChanges", { everyPage }, nullptr,
          [] (Session& r, int round) {
              r.editor().applyUiScale (std::array { 1.25f, 0.75f, 1.0f, 1.5f }[(size_t) round % 4]);
          } },
        { "LanguageChanges", { everyPage }, nullptr,
          [] (Session&, int round) { kvane::ui::setInterfaceLanguage (std::array { "de", "ja", "ar", "fr" }[(size_t) round % 4], false); } },
        // The next built-in sound loads while the host plays. The walk meets
        // a pad whose vector drifts for ever with no note (its cutoff and
        // positions read to a hundredth on SYNTH), so each wait starts with
        // the host stopping the sound.
        { "PresetLoads", { everyPage }, nullptr,
          [] (Session& r, int) {
              r.play (0.2);
              r.editor().getPresetToolbar().next.onClick();
              r.play (0.5);
          },
          1.0f, 1.0f, true },
        { "HostMovesInSubStepsThenStops", { everyPage }, envelopeOnCutoff,
          [] (Session& r, int round) {
              const float sign = round % 2 == 0 ? 1.0f : -1.0f;
              r.glide ("filterCutoffHz", r.get ("filterCutoffHz") * (1.0f + sign * 0.004f), 6);
              r.glide ("fmAmount", r.get ("fmAmount") + sign * 0.3f, 6);
              r.glide ("masterGain", r.get ("masterGain") - sign * 0.02f, 6);
          } },
        { "Undo", { everyPage }, nullptr,
          [] (Session& r, int round) {
              auto& tree = r.processor.getParameterTree();
              {
                  kvane::editor::UndoStep step (tree, r.processor.getUndoManager(), "Oracle edit");
                  kvane::editor::writeParameterGesture (tree, "filterCutoffHz", 0.2f + 0.05f * (float) (round % 5));
                  kvane::editor::writeParameterGesture (tree, "osc1WarpAmount", 0.7f);
              }
              kvane::editor::flushParameterTree (tree);
              r.play (0.2);
              r.editor().getPresetToolbar().undo.onClick();
          } },
        { "StaticInterfaceOnAndOff", { everyPage }, nullptr,
          [] (Session& r, int) {
              r.sound.noteOn (48);
              r.sound.noteOn (55);
              r.play (0.3);
              r.processor.setUiVisualQuality (0);
              r.play (0.3);
              r.sound.noteOff (48);
              r.sound.noteOff (55);
              r.play (0.6);
              r.processor.setUiVisualQuality (2);
          } },
        // A note that starts and ends between two of the keyboard's ticks,
        // with the whole keyboard painted while it sounds: the key must not
        // stay drawn down.
        { "KeyUpAgainBetweenTicks", { Editor::synthPageIndex }, nullptr,
          [] (Session& r, int) {
              auto& keys = r.processor.getKeyboardState();
              keys.noteOn (1, 52, 0.8f);
              r.editor().repaint();
              r.screen->paintAskedAreas();
              keys.noteOff (1, 52, 0.0f);
              r.play (0.3);
          } },
        { "PlayThenStop", { everyPage }, nullptr,
          [] (Session& r, int) {
              for (const int note : { 48, 55, 60, 64 })
                  r.sound.noteOn (note);
              r.play (0.6);
              for (const int note : { 48, 55, 60, 64 })
                  r.sound.noteOff (note);
              r.play (0.3);
          } },
    };
    return table;
}

struct ScreenOracle : ::testing::TestWithParam<size_t>
{
};

// A fresh editor on a session's state (its own editor closed first), with
// the sound going on as the host plays it.
struct FreshEditor
{
    explicit FreshEditor (Session& s) : run (s), screen (s.processor, s.scenario.hostScale)
    {
        screen.editor().setStatusClock ([&s] { return juce::Time::getMillisecondCounterHiRes() + s.clockOffsetMs; });
        // The editor learns that its window shows within a second (it asks
        // no more often); until then its refresh waits.
        waitAndRefresh (1100.0);
    }
    void waitAndRefresh (double ms)
    {
        for (const double end = juce::Time::getMillisecondCounterHiRes() + ms; juce::Time::getMillisecondCounterHiRes() < end;)
        {
            run.sound.render (0.02);
            juce::Thread::sleep (20);
            while (juce::dispatchNextMessageOnSystemQueue (true))
            {
            }
        }
    }
    // A page brought up to date by the refresh and painted only once: what it draws afresh.
    juce::Image pagePainted (int page)
    {
        screen.editor().showPage (page);
        screen.dropFocus();
        waitAndRefresh (300.0); // two slow passes of the refresh
        return withoutAnimationPhases (screen.paintWhole(), screen);
    }

    Session& run;
    kvane::test::KeptScreen screen;
};

// The two moving sounds of the oracle's table with the host playing on and
// no note: the orbit turns, the pad's vector drifts by itself for ever. Not
// in the table: with the host playing on they never come to rest (the vector
// moves, and what it moves: the cards, the surface, the knobs; a reverb's tail
// plays on in the meters), so they are compared at once, held where they stand.
const std::vector<Scenario>& hostPlaysOnScenarios()
{
    static const std::vector<Scenario> table {
        { "VectorOrbitMotionMacroMovesInSilenceHostPlaysOn", { Editor::homePage },
          [] (Session& r) {
              r.loadPreset ("Vector Orbit Motion");
              r.route (macro1Source, vectorXDestination, 60.0f);
          },
          [] (Session& r, int) { r.glide ("macro1", 100.0f, 8); }, 1.0f, 1.0f, false },
        // The pad's voices ring out for some fifteen seconds after its 5 s of rest.
        { "CathedralGlassChordRungOutHostPlaysOn", { Editor::homePage }, [] (Session& r) { r.loadPreset ("Cathedral Glass"); },
          [] (Session& r, int) {
              chordThenRest (r, 3.0, 5.0);
              ringOut (r);
          },
          1.0f, 1.0f, false },
    };
    return table;
}
} // namespace

TEST_P (ScreenOracle, TheWindowShowsWhatAFreshEditorDraws)
{
    const auto& scenario = scenarios()[GetParam()];
    Session run (scenario);
    if (scenario.setUp)
        scenario.setUp (run);
    if (! run.open())
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";

    std::vector<int> pages;
    for (const int page : scenario.pages)
        if (page == everyPage)
            for (int p = 0; p < Editor::numPages; ++p)
                pages.push_back (p);
        else
            pages.push_back (page);
    int round = 0;
    for (const int page : pages)
    {
        run.editor().showPage (page);
        kvane::test::settle (*run.screen, run.sound, 0.5, animationPhases);
        scenario.change (run, round++);
        run.expectScreenAsPaintedWhole ("after the change on page " + juce::String (page));
    }

    // Every page as it shows now; transient messages of the status line expire.
    run.clockOffsetMs += 60000.0;
    std::vector<juce::Image> shown ((size_t) Editor::numPages);
    for (int page = 0; page < Editor::numPages; ++page)
    {
        run.editor().showPage (page);
        run.expectScreenAsPaintedWhole ("page " + juce::String (page) + " shown after the changes");
        shown[(size_t) page] = withoutAnimationPhases (run.screen->shown(), *run.screen);
    }
    run.screen.reset();

    FreshEditor fresh (run);
    for (int page = 0; page < Editor::numPages; ++page)
    {
        const auto freshPicture = fresh.pagePainted (page);
        const auto d = kvane::test::comparePictures (shown[(size_t) page], freshPicture);
        if (d.pixels > 0)
            keepPictures (juce::String (scenario.name) + " fresh page " + juce::String (page), shown[(size_t) page], freshPicture, d.box);
        report (d,
                juce::String (scenario.name) + ", page " + juce::String (page) + ": " + juce::String (d.pixels)
                    + " pixels differ from a fresh editor, in " + d.box.toString() + " (" + fresh.screen.describe (d.box) + ")",
                scenario.name, page);
    }
}

INSTANTIATE_TEST_SUITE_P (Scenarios, ScreenOracle, ::testing::Range ((size_t) 0, scenarios().size()),
                          [] (const ::testing::TestParamInfo<size_t>& info) { return std::string (scenarios()[info.param].name); });

// The two states found to leave HOME's oscillator cards apart from a fresh
// editor, both with the host playing on and no note: a pad whose vector
// drifts by itself, its chord rung out, and a vector that orbits, a macro on
// its X moved by the host. While the host plays on, HOME asks only for what
// visibly moves, never for its whole page on every turn; and the cards'
// traces as it kept painting them are, the sound held where it stands, what a
// fresh editor on that state draws, at once, with no wait for rest.
TEST (ScreenOracleHostPlaysOn, HomeCardsOfASoundThatMovesForEverAreWhatAFreshEditorDraws)
{
    for (const auto& scenario : hostPlaysOnScenarios())
    {
        const char* name = scenario.name;
        SCOPED_TRACE (name);
        Session run (scenario);
        scenario.setUp (run);
        ASSERT_GE (run.get ("vectorMotionEnabled"), 0.5f) << "the sound's vector no longer moves by itself";
        ASSERT_GT (run.get ("vectorSculptAmount"), 0.0f) << "the vector no longer shapes the cards' traces";
        if (! run.open())
            GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
        run.editor().showPage (Editor::homePage);
        kvane::test::settle (*run.screen, run.sound, 0.5, animationPhases);
        scenario.change (run, 0);

        auto& home = *run.editor().getDashboard();
        const int fullBefore = home.getRefreshState().fullRepaints;
        const int ticksBefore = home.getRefreshState().ticks;
        const int wholePageAsked = run.playInRealTime (2.0);
        const int ticks = home.getRefreshState().ticks - ticksBefore;
        ASSERT_GT (ticks, 20) << "HOME's refresh did not run";
        EXPECT_LE (home.getRefreshState().fullRepaints - fullBefore, 1) << "HOME redid its whole page " << ticks << " ticks";
        EXPECT_LE (wholePageAsked, 1) << wholePageAsked << " turns asked for the whole of HOME's page";

        // Held where it stands, at once: the cards' traces as they were kept.
        // (A knob there may show a value that crept on by less than a step
        // it shows: it is drawn once more exactly at rest.)
        run.sound.setHeld (true);
        run.sound.render (0.02);
        std::array<juce::Rectangle<int>, 4> cards;
        for (int n = 0; n < 4; ++n)
            cards[(size_t) n] = run.areaOnScreen (home, kvane::ui::oscillatorPreviewArea (home.getLayout().oscillator (n)));
        const auto kept = run.screen->shown().createCopy();
        run.screen.reset();

        FreshEditor fresh (run);
        const auto afresh = fresh.pagePainted (Editor::homePage);
        for (int n = 0; n < 4; ++n)
        {
            const auto card = cards[(size_t) n];
            const auto d = kvane::test::comparePictures (kept.getClippedImage (card), afresh.getClippedImage (card));
            if (d.pixels > 0)
                keepPictures (juce::String (name) + " card " + juce::String (n + 1), kept, afresh, d.box.translated (card.getX(), card.getY()));
            EXPECT_EQ (d.pixels, 0) << "OSC " << n + 1 << ": " << d.pixels << " pixels differ from a fresh editor, in "
                                    << d.box.translated (card.getX(), card.getY()).toString();
        }
    }
}
