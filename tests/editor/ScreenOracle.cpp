#include "ScreenOracle.h"

#include "EditorTestSupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace kvane::test
{
namespace
{
// Two pixels differ when a channel differs by more than rounding and the
// knob pictures' placement (within a 64th of a pixel) do; another text,
// colour or mark differs by far more.
bool differ (juce::Colour p, juce::Colour q)
{
    constexpr int tolerance = 12;
    return std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
           || std::abs (p.getBlue() - q.getBlue()) > tolerance || std::abs (p.getAlpha() - q.getAlpha()) > tolerance;
}
} // namespace

PictureDifference comparePictures (const juce::Image& a, const juce::Image& b)
{
    PictureDifference d;
    if (a.getBounds() != b.getBounds())
    {
        d.pixels = std::max (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight());
        d.box = a.getBounds().getUnion (b.getBounds());
        return d;
    }
    const int w = a.getWidth(), h = a.getHeight();
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (differ (pa.getPixelColour (x, y), pb.getPixelColour (x, y)))
            {
                ++d.pixels;
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
    if (d.pixels > 0)
        d.box = { left, top, right - left + 1, bottom - top + 1 };
    return d;
}

// The editor in a window of its own, scaled by the host's factor, as a host
// shows a plug-in's editor on a high-density display.
struct KeptScreen::Window : juce::Component
{
    Window() { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

KeptScreen::KeptScreen (KorvaneAudioProcessor& p, float scale) : processor (p), hostScale (scale)
{
    ed.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    window = std::make_unique<Window>();
    ed->setTransform (juce::AffineTransform::scale (hostScale));
    window->addAndMakeVisible (*ed);
    fitWindow();
    if (! showOnTestDisplay (*window))
        return;
    // The display's one pointer and keyboard focus are shared with the tests
    // running beside this one: a control they come to rest on would be drawn
    // hovered or focused, which is no state of the sound.
    window->setInterceptsMouseClicks (false, false);
    dropFocus();
    recorder = &recordRepaints (*window);
    recorder->passOn = false;
    recorder->all = true; // the window opens: all of it is painted first
}

KeptScreen::~KeptScreen()
{
    if (ed == nullptr)
        return;
    window->setCachedComponentImage (nullptr);
    window->removeChildComponent (ed.get());
    processor.editorBeingDeleted (ed.get());
    ed.reset();
    window.reset();
}

void KeptScreen::dropFocus()
{
    const std::function<void (juce::Component&)> refuseFocus = [&] (juce::Component& c) {
        c.setWantsKeyboardFocus (false);
        for (auto* child : c.getChildren())
            refuseFocus (*child);
    };
    refuseFocus (*window);
    juce::Component::unfocusAllComponents();
}

bool KeptScreen::isShowing() const { return recorder != nullptr && window->isShowing(); }

void KeptScreen::fitWindow()
{
    const auto size = ed->getBounds().transformedBy (ed->getTransform()).getSmallestIntegerContainer();
    if (window->getWidth() != size.getRight() || window->getHeight() != size.getBottom())
        window->setSize (size.getRight(), size.getBottom());
}

bool KeptScreen::paintAskedAreas()
{
    fitWindow();
    if (recorder == nullptr)
        return false;
    auto areas = recorder->take();
    if (! areas.isEmpty())
        lastAsked = areas;
    if (screen.getWidth() != window->getWidth() || screen.getHeight() != window->getHeight())
    {
        // A new size is a new back buffer, painted whole.
        screen = juce::Image (juce::Image::ARGB, window->getWidth(), window->getHeight(), true, juce::SoftwareImageType());
        areas = juce::RectangleList<int> (window->getLocalBounds());
    }
    areas.clipTo (window->getLocalBounds());
    if (areas.isEmpty())
        return false;
    juce::Graphics g (screen);
    g.reduceClipRegion (areas);
    g.fillAll (juce::Colours::black);
    window->paintEntireComponent (g, true);
    return true;
}

juce::Image KeptScreen::paintWhole()
{
    fitWindow();
    juce::Image whole (juce::Image::ARGB, window->getWidth(), window->getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (whole);
    g.fillAll (juce::Colours::black);
    window->paintEntireComponent (g, true);
    return whole;
}

PictureDifference KeptScreen::differenceFromWholePaint (const juce::StringArray& leftOut)
{
    auto kept = screen.createCopy();
    auto whole = paintWhole();
    for (auto* picture : { &kept, &whole })
    {
        juce::Graphics g (*picture);
        g.setColour (juce::Colours::black);
        for (const auto& id : leftOut)
            g.fillRect (areaOf (id));
    }
    return comparePictures (kept, whole);
}

juce::Rectangle<int> KeptScreen::areaOf (const juce::String& componentId)
{
    const std::function<juce::Component* (juce::Component&)> find = [&] (juce::Component& c) -> juce::Component* {
        if (c.getComponentID() == componentId)
            return &c;
        for (auto* child : c.getChildren())
            if (auto* found = find (*child))
                return found;
        return nullptr;
    };
    auto* c = find (*window);
    if (c == nullptr || ! c->isShowing())
        return {};
    return window->getLocalArea (c, c->getLocalBounds().toFloat()).getSmallestIntegerContainer();
}

juce::String KeptScreen::describe (juce::Rectangle<int> area)
{
    // The deepest showing component under the area's centre (the window
    // takes no pointer, so it is searched by hand).
    const std::function<juce::Component* (juce::Component&, juce::Point<float>)> deepest = [&] (juce::Component& c, juce::Point<float> p) {
        for (int i = c.getNumChildComponents(); --i >= 0;)
        {
            auto& child = *c.getChildComponent (i);
            const auto q = child.getLocalPoint (&c, p);
            if (child.isVisible() && child.getLocalBounds().toFloat().contains (q))
                return deepest (child, q);
        }
        return &c;
    };
    juce::String text;
    for (auto* c = deepest (*window, area.getCentre().toFloat()); c != nullptr && c != window.get(); c = c->getParentComponent())
    {
        auto id = c->getComponentID().isNotEmpty() ? c->getComponentID() : c->getName();
        if (id.isNotEmpty())
            text << (text.isEmpty() ? "" : " < ") << id;
    }
    return text.isEmpty() ? juce::String ("-") : text;
}

PlayingProcessor::PlayingProcessor (KorvaneAudioProcessor& p) : processor (p) {}

void PlayingProcessor::render (double seconds)
{
    if (! running)
        return;
    const int blocks = std::max (1, (int) std::lround (seconds * processor.getSampleRate() / block.getNumSamples()));
    juce::MidiBuffer nothing;
    auto& played = held ? oneSample : block;
    for (int b = 0; b < blocks; ++b)
    {
        played.clear();
        processor.processBlock (played, midi);
        midi.clear();
        // A block of no samples takes the reset of the statistics and
        // measures nothing: the load reads 0 whatever the machine did.
        processor.requestDspStatisticsReset();
        processor.processBlock (none, nothing);
    }
}

void PlayingProcessor::noteOn (int note, float velocity) { midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), 0); }
void PlayingProcessor::noteOff (int note) { midi.addEvent (juce::MidiMessage::noteOff (1, note), 0); }

bool settle (KeptScreen& screen, PlayingProcessor& sound, double maxSeconds, const juce::StringArray& animations)
{
    // Two of the editor's slow refresh passes (125 ms apart) with nothing asked for.
    constexpr double restMs = 300.0;
    const auto now = [] { return juce::Time::getMillisecondCounterHiRes(); };
    const double start = now(), end = start + 1000.0 * maxSeconds;
    double lastAsked = start, rendered = start;
    screen.dropFocus();
    while (now() < end)
    {
        // The sound goes on in step with the clock the editor reads.
        if (const double t = now(); t - rendered >= 5.0)
        {
            sound.render (0.001 * std::min (t - rendered, 50.0));
            rendered = t;
        }
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        if (screen.paintAskedAreas() && ! screen.lastAskedWithin (animations))
            lastAsked = now();
        else if (now() - lastAsked >= restMs)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (4));
    }
    if (juce::SystemStats::getEnvironmentVariable ("KORVANE_ORACLE_VERBOSE", {}).isNotEmpty())
    {
        juce::String text;
        for (const auto& r : screen.lastAskedAreas())
            text << r.toString() << " (" << screen.describe (r) << "); ";
        std::fprintf (stderr, "not at rest: %s\n", text.toRawUTF8());
    }
    return false;
}

bool KeptScreen::lastAskedWithin (const juce::StringArray& componentIds)
{
    if (componentIds.isEmpty())
        return false;
    juce::RectangleList<int> areas;
    for (const auto& id : componentIds)
        areas.add (areaOf (id));
    for (const auto& r : lastAsked)
        if (! areas.containsRectangle (r))
            return false;
    return true;
}
} // namespace kvane::test
