// Favourites and recents, kept per user in "BrowserState.xml". Several
// instances may rewrite the file; each write replaces it whole through a
// temporary sibling, so the last writer's lists win and nobody reads a torn
// file.

#include "content/KorvanePresetLibrary.h"

#include "platform/AtomicXmlFile.h"

namespace
{
// Applies both when the file is loaded and when a preset is added, so a longer list in the file is
// cut to its first 20.
constexpr int maxRecents = 20;
}

// Loading presets one after another (stepping through a bank, controlled
// random) would otherwise rewrite the file on every step.
class KorvanePresetLibrary::BrowserStateTimer : private juce::Timer
{
public:
    explicit BrowserStateTimer (KorvanePresetLibrary& ownerToUse) : owner (ownerToUse) {}
    ~BrowserStateTimer() override { stopTimer(); }

    // A running countdown is left alone instead of restarted. Steady stepping through presets
    // therefore cannot postpone the write for ever; the changes made meanwhile go out together
    // when the countdown ends.
    void schedule()
    {
        if (! isTimerRunning())
            startTimer (browserStateWriteDelayMs);
    }
    void cancel() { stopTimer(); }

private:
    void timerCallback() override
    {
        // A juce::Timer repeats until stopped; stopping it here makes each schedule() lead to one
        // write.
        stopTimer();
        owner.flushBrowserState();
    }

    KorvanePresetLibrary& owner;
};

void KorvanePresetLibrary::BrowserStateTimerDeleter::operator() (BrowserStateTimer* timer) const
{
    delete timer;
}

// The library's destructor lives here, where the timer's type is complete.
KorvanePresetLibrary::~KorvanePresetLibrary()
{
    // Recents still waiting for their delayed write are not lost at close.
    browserStateTimer.reset();
    // The timer is already gone here, which is why writeBrowserStateTo tests the pointer before
    // cancelling it.
    flushBrowserState();
}

void KorvanePresetLibrary::loadBrowserState()
{
    if (browserStateLoaded)
        return;
    // Set before the file is read, so a missing or refused file leaves both lists empty and is not
    // tried again on the next call.
    browserStateLoaded = true;
    favoriteIds.clear();
    recentIds.clear();

    const auto xml = kvane::platform::readXmlFileWithLimit (getBrowserStateFile(), maxBrowserStateFileBytes);
    if (xml == nullptr || ! xml->hasTagName ("KorvanePresetBrowserState") || xml->getIntAttribute ("version", 1) > 1)
        return;

    for (const auto* child : xml->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        if (id.isEmpty())
            continue;
        // File order becomes list order, which for recents means newest first. A repeated id keeps
        // its first place.
        if (child->hasTagName ("Favorite"))
            favoriteIds.addIfNotAlreadyThere (id);
        else if (child->hasTagName ("Recent") && recentIds.size() < maxRecents)
            recentIds.addIfNotAlreadyThere (id);
    }
}

bool KorvanePresetLibrary::saveBrowserState()
{
    return writeBrowserStateTo (getBrowserStateFile());
}

void KorvanePresetLibrary::flushBrowserState()
{
    if (hasPendingBrowserState())
        writeBrowserStateTo (pendingBrowserStateFile);
}

// The file is taken by value on purpose: flushBrowserState passes pendingBrowserStateFile, which
// is cleared at once below, and a reference would then name no file.
bool KorvanePresetLibrary::writeBrowserStateTo (juce::File file)
{
    // Whatever waited is in this write.
    pendingBrowserStateFile = juce::File();
    if (browserStateTimer != nullptr)
        browserStateTimer->cancel();

    const auto folder = file.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return false;

    juce::XmlElement root ("KorvanePresetBrowserState");
    root.setAttribute ("version", 1);
    for (const auto& id : favoriteIds)
        root.createNewChildElement ("Favorite")->setAttribute ("id", id);
    for (const auto& id : recentIds)
        root.createNewChildElement ("Recent")->setAttribute ("id", id);
    return writeXmlAtomically (file, root);
}

bool KorvanePresetLibrary::isFavorite (const juce::String& id) const
{
    return favoriteIds.contains (id);
}

bool KorvanePresetLibrary::isRecent (const juce::String& id) const
{
    return recentIds.contains (id);
}

// Position 0 is the newest preset; an id that is not in the list gives -1.
int KorvanePresetLibrary::getRecentIndex (const juce::String& id) const
{
    return recentIds.indexOf (id);
}

// The result tells whether the file was written, not whether the preset is now a favourite. After
// a failed write the change still stands in memory.
bool KorvanePresetLibrary::toggleFavorite (const juce::String& id)
{
    if (id.isEmpty())
        return false;
    if (favoriteIds.contains (id))
        favoriteIds.removeString (id);
    else
        favoriteIds.add (id);
    return saveBrowserState();
}

bool KorvanePresetLibrary::setFavorite (const juce::String& id, bool on)
{
    if (id.isEmpty())
        return false;
    if (on)
        favoriteIds.addIfNotAlreadyThere (id);
    else
        favoriteIds.removeString (id);
    return saveBrowserState();
}

bool KorvanePresetLibrary::clearRecents()
{
    recentIds.clear();
    return saveBrowserState();
}

void KorvanePresetLibrary::addRecent (const juce::String& id)
{
    if (id.isEmpty())
        return;
    // Removing before inserting moves a known id to the front instead of listing it twice: adding
    // c to a, b, c gives c, a, b.
    recentIds.removeString (id);
    recentIds.insert (0, id);
    while (recentIds.size() > maxRecents)
        recentIds.remove (recentIds.size() - 1);

    // The target is fixed now, and flushBrowserState later writes to this path, from the timer or
    // the destructor.
    pendingBrowserStateFile = getBrowserStateFile();
    if (browserStateTimer == nullptr)
        browserStateTimer.reset (new BrowserStateTimer (*this));
    browserStateTimer->schedule();
}

void KorvanePresetLibrary::forgetPresetId (const juce::String& id)
{
    if (id.isEmpty())
        return;
    favoriteIds.removeString (id);
    recentIds.removeString (id);
    saveBrowserState();
}

void KorvanePresetLibrary::renamePresetIdInBrowserState (const juce::String& oldId, const juce::String& newId)
{
    if (oldId.isEmpty() || newId.isEmpty() || oldId == newId)
        return;

    // Both facts are taken before the old id is removed, since they could not be found afterwards.
    const bool wasFavorite = favoriteIds.contains (oldId);
    const int recentPosition = recentIds.indexOf (oldId);
    favoriteIds.removeString (oldId);
    recentIds.removeString (oldId);

    if (wasFavorite && ! favoriteIds.contains (newId))
        favoriteIds.add (newId);
    // The new id takes the old one's place, so x, old, y becomes x, new, y. If the new id is
    // already listed it keeps its own place and the old one just disappears. The list never grows
    // here, so it needs no trimming.
    if (recentPosition >= 0 && ! recentIds.contains (newId))
        recentIds.insert (juce::jmin (recentPosition, recentIds.size()), newId);
    saveBrowserState();
}
