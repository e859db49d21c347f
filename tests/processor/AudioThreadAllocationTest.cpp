// The audio thread must never allocate. The C allocation functions are
// replaced for the whole test program by pass-throughs to the C library that
// count the calls made on a thread while it is being watched; operator new
// and JUCE's containers both end up here. Sanitizer builds bring allocators
// of their own, so there the test is skipped.

#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define KORVANE_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        #define KORVANE_COUNTS_ALLOCATIONS 0
    #endif
#endif
#if ! defined(KORVANE_COUNTS_ALLOCATIONS) && defined(__GLIBC__)
    #define KORVANE_COUNTS_ALLOCATIONS 1
#endif
#if ! defined(KORVANE_COUNTS_ALLOCATIONS)
    #define KORVANE_COUNTS_ALLOCATIONS 0
#endif

namespace
{
thread_local bool watchingThisThread = false;
std::atomic<int> allocationsSeen { 0 };

void noteAllocation() noexcept
{
    if (watchingThisThread)
        allocationsSeen.fetch_add (1, std::memory_order_relaxed);
}

// Counts what the current thread allocates while it lives.
struct AllocationWatch
{
    AllocationWatch() noexcept
    {
        allocationsSeen.store (0);
        watchingThisThread = true;
    }
    ~AllocationWatch() { watchingThisThread = false; }
    int count() const noexcept { return allocationsSeen.load(); }
};
} // namespace

#if KORVANE_COUNTS_ALLOCATIONS
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* block, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (block, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12; // ENOMEM
}

void free (void* block)
{
    __libc_free (block);
}
}
#endif

namespace
{
class MovingPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};

TEST (AudioThreadAllocation, TheWatchSeesAnAllocation)
{
    if (! KORVANE_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "this build brings its own allocator";

    static void* volatile escaped = nullptr;
    AllocationWatch watch;
    escaped = std::malloc (100);
    std::free (escaped);
    juce::MemoryBlock block (1000);
    EXPECT_GE (watch.count(), 2);
}

TEST (AudioThreadAllocation, ProcessBlockAllocatesNothing)
{
    if (! KORVANE_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "this build brings its own allocator";

    KorvaneAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    p.getEngine().setUiSnapshotEnabled (true);
    p.peakMeteringEnabled.store (true);
    p.monoCheckEnabled.store (true);

    MovingPlayHead head;
    head.position.setBpm (128.0);
    head.position.setIsPlaying (true);
    p.setPlayHead (&head);

    // Everything a block receives is made before the watch starts.
    constexpr int blockSize = 256;
    constexpr int numBlocks = 24;
    juce::AudioBuffer<float> buffer (2, blockSize);
    std::vector<juce::MidiBuffer> midi ((size_t) numBlocks);
    for (int b = 0; b < numBlocks; ++b)
    {
        auto& m = midi[(size_t) b];
        m.ensureSize (4096);
        for (int n = 0; n < 8; ++n)
            m.addEvent (juce::MidiMessage::noteOn (1, 40 + (b * 8 + n) % 60, 0.7f), n * 20);
        m.addEvent (juce::MidiMessage::noteOff (1, 40 + (b * 8) % 60), 200);
        m.addEvent (juce::MidiMessage::controllerEvent (1, 1, b * 5), 30);
        m.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + b * 100), 40);
        m.addEvent (juce::MidiMessage::controllerEvent (1, 64, b % 2 == 0 ? 127 : 0), 50);
    }
    auto* cutoff = p.getParameterTree().getRawParameterValue ("filterCutoffHz");
    auto* voiceLimit = p.getParameterTree().getRawParameterValue ("voiceLimit");

    // A few blocks first, so whatever is built on first use exists.
    for (int b = 0; b < 4; ++b)
    {
        juce::MidiBuffer warmUp;
        warmUp.ensureSize (4096);
        p.processBlock (buffer, warmUp);
    }

    int allocations = 0;
    for (int b = 0; b < numBlocks; ++b)
    {
        head.position.setPpqPosition (b % 6 == 5 ? juce::Optional<double>() : juce::Optional<double> (b * 0.5));
        cutoff->store (200.0f + 100.0f * (float) b);
        voiceLimit->store ((float) (b % 5));
        if (b == 10)
            p.panic(); // message thread work, outside the watch
        if (b == 15)
            p.onSoundStateApplied();

        AllocationWatch watch;
        p.processBlock (buffer, midi[(size_t) b]);
        allocations += watch.count();
    }
    p.setPlayHead (nullptr);

    EXPECT_EQ (allocations, 0);
}

TEST (AudioThreadAllocation, SixteenActiveFxSlotsAllocateNothing)
{
    if (! KORVANE_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "this build brings its own allocator";

    KorvaneAudioProcessor p;
    auto& tree = p.getParameterTree();
    const auto raw = [&] (const juce::String& id) {
        auto* value = tree.getRawParameterValue (id);
        EXPECT_NE (value, nullptr) << id;
        return value;
    };
    raw ("fxRackMode")->store (1.0f);
    for (int s = 1; s <= 16; ++s)
        raw ("fxSlot" + juce::String (s) + "TypeCode")->store ((float) (1 + (s - 1) % 10 + 1)); // kinds 1-10
    p.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    std::vector<juce::MidiBuffer> midi (16);
    for (int b = 0; b < 16; ++b)
    {
        midi[(size_t) b].ensureSize (1024);
        midi[(size_t) b].addEvent (juce::MidiMessage::noteOn (1, 48 + b, 0.8f), 10);
    }
    std::vector<std::atomic<float>*> kinds;
    for (int s = 1; s <= 16; ++s)
        kinds.push_back (raw ("fxSlot" + juce::String (s) + "TypeCode"));

    for (int b = 0; b < 4; ++b)
    {
        juce::MidiBuffer warmUp;
        p.processBlock (buffer, warmUp);
    }

    int allocations = 0;
    for (int b = 0; b < 16; ++b)
    {
        // Kinds move between the classic kinds while the rack runs.
        if (b % 4 == 3)
            for (std::size_t s = 0; s < kinds.size(); ++s)
                kinds[s]->store ((float) (1 + (int) (s + (size_t) b) % 10 + 1));

        AllocationWatch watch;
        p.processBlock (buffer, midi[(size_t) b]);
        allocations += watch.count();
    }
    EXPECT_EQ (allocations, 0);
}
} // namespace
