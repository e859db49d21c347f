// Work on WAVs away from the message thread: requestBank hands the decode and
// the band-limited build of a WAV to the library's worker, and the result is
// registered in the catalogue and the caches on the message thread, as
// loadBank does both at once; requestSourceOverview reads a WAV's overview
// there and hands it back.

#include "content/KorvaneWavetableLibrary.h"
#include "content/WavetableAnalysisWrites.h"
#include "content/WavetableMessages.h"

#include <juce_events/juce_events.h>

namespace messages = kvane::wavetablemessages;

// One build of one id, shared by every request waiting for it.
struct KorvaneWavetableLibrary::Build
{
    // Set on the message thread before the worker starts; read-only after.
    juce::String id;
    Entry listed;
    bool listedFound = false;

    // How many requests wait: the worker stops at its next step at 0.
    std::atomic<int> waiting { 0 };

    // Written by the worker before it posts the hand-back; read on the
    // message thread after it.
    BuiltBank result;

    // Message thread only.
    bool persistAnalysis = false;
    bool stale = false; // the id was forgotten (deleted, re-imported, repaired) while building
    std::vector<std::weak_ptr<BankRequest>> requests;
};

class KorvaneWavetableLibrary::BankRequest
{
public:
    explicit BankRequest (BankDone d) : done (std::move (d)) {}
    ~BankRequest() { detach(); }

    void attach (const std::shared_ptr<Build>& b, const std::shared_ptr<BankRequest>& self)
    {
        detach();
        build = b;
        ++b->waiting;
        b->requests.push_back (self);
    }

    void detach()
    {
        if (build != nullptr)
            --build->waiting;
        build.reset();
    }

    std::shared_ptr<Build> build; // the build this request waits for
    BankDone done;

    JUCE_DECLARE_NON_COPYABLE (BankRequest)
};

// One overview read; the worker sees it only through a weak reference, so
// letting it go is all a cancel takes.
class KorvaneWavetableLibrary::OverviewRequest
{
public:
    explicit OverviewRequest (OverviewDone d) : done (std::move (d)) {}
    OverviewDone done;

    JUCE_DECLARE_NON_COPYABLE (OverviewRequest)
};

KorvaneWavetableLibrary::~KorvaneWavetableLibrary()
{
    // A running build stops at its next step; queued ones never start. Their
    // answers find the library gone and do nothing. Analysis files the
    // worker has not written yet are written here: a finished analysis is
    // not lost with the library.
    closing = true;
    analysisWrites->writeQueued();
    worker.reset();
}

void KorvaneWavetableLibrary::markBuildStale (Build& build) { build.stale = true; }

std::shared_ptr<KorvaneWavetableLibrary::BankRequest>
    KorvaneWavetableLibrary::requestBank (const juce::String& id, bool persistAnalysis, BankDone done)
{
    auto request = std::make_shared<BankRequest> (std::move (done));
    std::weak_ptr<bool> alive = aliveToken;

    if (auto ready = findBuiltBank (id, persistAnalysis))
    {
        // Answered like a build, later on the message thread, so that callers
        // meet one order of events whatever the cache holds.
        std::weak_ptr<BankRequest> weak = request;
        juce::MessageManager::callAsync ([alive, weak, ready] {
            if (alive.lock() != nullptr)
                if (auto r = weak.lock(); r != nullptr && r->done)
                    r->done (ready, {});
        });
        return request;
    }

    const auto key = id.toStdString();
    auto& building = buildsInFlight[key];
    if (building != nullptr)
    {
        building->persistAnalysis = building->persistAnalysis || persistAnalysis;
        request->attach (building, request);
        return request;
    }

    building = std::make_shared<Build>();
    building->id = id;
    building->persistAnalysis = persistAnalysis;
    if (const auto* listed = findEntry (id))
    {
        building->listed = *listed;
        building->listedFound = true;
    }
    request->attach (building, request);
    startBuild (building);
    return request;
}

juce::ThreadPool& KorvaneWavetableLibrary::getWorker()
{
    if (worker == nullptr)
        worker = std::make_unique<juce::ThreadPool> (1);
    return *worker;
}

std::shared_ptr<KorvaneWavetableLibrary::OverviewRequest>
    KorvaneWavetableLibrary::requestSourceOverview (const juce::String& id, OverviewDone done)
{
    const auto* entry = findEntry (id);
    if (entry == nullptr || entry->kind != 1)
        return {};

    auto request = std::make_shared<OverviewRequest> (std::move (done));
    std::weak_ptr<OverviewRequest> weak = request;
    std::weak_ptr<bool> alive = aliveToken;
    // The library outlives the job: its destructor waits for a running one.
    getWorker().addJob ([this, weak, alive, id, file = entry->file] {
        if (weak.expired() || closing)
            return;
        if (beforeWorkerOverview)
            beforeWorkerOverview (id);
        juce::String error;
        const auto overview = readSourceOverviewOf (file, error, [this, &weak] { return ! closing && ! weak.expired(); });
        if (weak.expired())
            return;
        juce::MessageManager::callAsync ([alive, weak, overview, error] {
            if (alive.lock() != nullptr)
                if (auto r = weak.lock(); r != nullptr && r->done)
                    r->done (overview, error);
        });
    });
    return request;
}

void KorvaneWavetableLibrary::startBuild (const std::shared_ptr<Build>& build)
{
    std::weak_ptr<bool> alive = aliveToken;
    // The library outlives the job: its destructor waits for a running one.
    getWorker().addJob ([this, build, alive] {
        if (! build->listedFound)
        {
            build->result.error = messages::notInLibrary;
        }
        else
        {
            const auto stillWanted = [this, &build] { return ! closing && build->waiting.load() > 0; };
            build->result = buildFromWav (build->listed, stillWanted);
        }
        juce::MessageManager::callAsync ([this, build, alive] {
            if (alive.lock() != nullptr)
                finishBuild (build);
        });
    });
}

void KorvaneWavetableLibrary::finishBuild (const std::shared_ptr<Build>& build)
{
    const auto key = build->id.toStdString();
    if (auto found = buildsInFlight.find (key); found != buildsInFlight.end() && found->second == build)
        buildsInFlight.erase (found);

    std::vector<std::weak_ptr<BankRequest>> waiting;
    for (const auto& weak : build->requests)
        if (auto r = weak.lock(); r != nullptr && r->build == build)
            waiting.push_back (weak);
    build->requests.clear();
    if (waiting.empty())
        return; // nobody waits: the result is dropped, nothing registered

    if (build->stale || build->result.abandoned)
    {
        // Built from a file replaced meanwhile, or stopped while its last
        // request went and a new one came: build again for those waiting.
        auto& next = buildsInFlight[key];
        const bool start = next == nullptr;
        if (start)
        {
            next = std::make_shared<Build>();
            next->id = build->id;
            if (const auto* listed = findEntry (build->id))
            {
                next->listed = *listed;
                next->listedFound = true;
            }
        }
        next->persistAnalysis = next->persistAnalysis || build->persistAnalysis;
        const auto rebuild = next;
        for (const auto& weak : waiting)
            if (auto r = weak.lock())
                r->attach (rebuild, r);
        if (start)
            startBuild (rebuild);
        return;
    }

    const auto error = build->result.error;
    auto bank = build->result.bank != nullptr
                    ? registerBuiltBank (std::move (build->result), build->persistAnalysis, AnalysisWrite::onWorker)
                    : nullptr;
    for (const auto& weak : waiting)
    {
        // A request let go by an earlier answer is not answered.
        if (auto r = weak.lock(); r != nullptr && r->build == build)
        {
            r->detach();
            if (auto done = r->done)
                done (bank, error);
        }
    }
}
