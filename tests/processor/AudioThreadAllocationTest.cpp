// The audio thread must never allocate, lock or wait. The C allocation
// functions are replaced for the whole test program by pass-throughs to the C
// library that count the calls made on a thread while it is being watched;
// operator new and JUCE's containers both end up here. The lock and wait entry
// points (mutexes, read-write and spin locks, condition variables, semaphores
// and futex waits made through syscall) are replaced the same way: std::mutex,
// juce::CriticalSection, std::atomic waits and JUCE's message posting all pass
// through them. Sanitizer builds bring allocators of their own, so there the
// test is skipped.

#include "content/factory/BuiltInPresetList.h"
#include "platform/AppDataPaths.h"
#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <string>

#include <dlfcn.h>
#include <linux/futex.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <unistd.h>

using kvane::HardwareXyAxis;
using kvane::HardwareXyMapping;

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
std::atomic<int> locksSeen { 0 };

void noteAllocation() noexcept
{
    if (watchingThisThread)
        allocationsSeen.fetch_add (1, std::memory_order_relaxed);
}

void noteLock() noexcept
{
    if (watchingThisThread)
        locksSeen.fetch_add (1, std::memory_order_relaxed);
}

// Counts what the current thread allocates, locks and waits for while it lives.
struct AllocationWatch
{
    AllocationWatch() noexcept
    {
        allocationsSeen.store (0);
        locksSeen.store (0);
        watchingThisThread = true;
    }
    ~AllocationWatch() { watchingThisThread = false; }
    int count() const noexcept { return allocationsSeen.load(); }
    int locks() const noexcept { return locksSeen.load(); }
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

namespace
{
// The C library's own entry point, looked up on first use. The cache is a
// constant-initialised atomic, so the lookup needs no guard (a guarded static
// would itself lock).
template <typename Function>
Function realFunction (std::atomic<Function>& cache, const char* name) noexcept
{
    auto f = cache.load (std::memory_order_acquire);
    if (f == nullptr)
    {
        f = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        cache.store (f, std::memory_order_release);
    }
    return f;
}

bool isFutexWait (long operation) noexcept
{
    switch (operation & FUTEX_CMD_MASK)
    {
        case FUTEX_WAIT:
        case FUTEX_WAIT_BITSET:
        case FUTEX_LOCK_PI:
        case FUTEX_LOCK_PI2:
        case FUTEX_TRYLOCK_PI:
        case FUTEX_WAIT_REQUEUE_PI:
            return true;
        default:
            return false;
    }
}
} // namespace

// Each replacement notes the call and forwards it unchanged.
#define KORVANE_WATCHED_LOCK(name, parameters, arguments)                                  \
    int name parameters                                                                    \
    {                                                                                      \
        noteLock();                                                                        \
        static std::atomic<int (*) parameters> real { nullptr };                           \
        return realFunction (real, #name) arguments;                                       \
    }

extern "C"
{
KORVANE_WATCHED_LOCK (pthread_mutex_lock, (pthread_mutex_t * m), (m))
KORVANE_WATCHED_LOCK (pthread_mutex_trylock, (pthread_mutex_t * m), (m))
KORVANE_WATCHED_LOCK (pthread_mutex_timedlock, (pthread_mutex_t * m, const timespec* t), (m, t))
KORVANE_WATCHED_LOCK (pthread_mutex_clocklock, (pthread_mutex_t * m, clockid_t c, const timespec* t), (m, c, t))
KORVANE_WATCHED_LOCK (pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l))
KORVANE_WATCHED_LOCK (pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l))
KORVANE_WATCHED_LOCK (pthread_rwlock_tryrdlock, (pthread_rwlock_t * l), (l))
KORVANE_WATCHED_LOCK (pthread_rwlock_trywrlock, (pthread_rwlock_t * l), (l))
KORVANE_WATCHED_LOCK (pthread_rwlock_timedrdlock, (pthread_rwlock_t * l, const timespec* t), (l, t))
KORVANE_WATCHED_LOCK (pthread_rwlock_timedwrlock, (pthread_rwlock_t * l, const timespec* t), (l, t))
KORVANE_WATCHED_LOCK (pthread_spin_lock, (pthread_spinlock_t * l), (l))
KORVANE_WATCHED_LOCK (pthread_cond_wait, (pthread_cond_t * c, pthread_mutex_t* m), (c, m))
KORVANE_WATCHED_LOCK (pthread_cond_timedwait, (pthread_cond_t * c, pthread_mutex_t* m, const timespec* t), (c, m, t))
KORVANE_WATCHED_LOCK (pthread_cond_clockwait, (pthread_cond_t * c, pthread_mutex_t* m, clockid_t k, const timespec* t),
                      (c, m, k, t))
KORVANE_WATCHED_LOCK (sem_wait, (sem_t * s), (s))
KORVANE_WATCHED_LOCK (sem_timedwait, (sem_t * s, const timespec* t), (s, t))
KORVANE_WATCHED_LOCK (sem_clockwait, (sem_t * s, clockid_t c, const timespec* t), (s, c, t))

// Futex waits reach the kernel through syscall (std::atomic waits do).
long syscall (long number, ...)
{
    va_list list;
    va_start (list, number);
    long a[6];
    for (auto& argument : a)
        argument = va_arg (list, long);
    va_end (list);

    if (number == SYS_futex && isFutexWait (a[1]))
        noteLock();
    static std::atomic<long (*) (long, ...)> real { nullptr };
    return realFunction (real, "syscall") (number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
}
#undef KORVANE_WATCHED_LOCK
#endif

namespace juce
{
// JUCE's own one-message step of the Linux message loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// The message thread's turn between two blocks, as in a host: whatever the
// audio thread asked for is handled before the next block.
void runMessageThreadFor (int milliseconds)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < until)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// A private application-data root while it lives: the hardware XY learn the
// test drives saves "MidiXY.xml", which later processors would read.
struct ScopedDataRoot
{
    ScopedDataRoot()
    {
        root.createDirectory();
        kvane::platform::setUserApplicationDataRootOverride (root);
    }
    ~ScopedDataRoot()
    {
        kvane::platform::setUserApplicationDataRootOverride (previous);
        root.deleteRecursively();
    }
    juce::File previous = kvane::platform::getUserApplicationDataRoot();
    juce::File root = juce::File::createTempFile ("korvane-audio-thread");
};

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

TEST (AudioThreadAllocation, TheWatchSeesALockAndAFutexWait)
{
    if (! KORVANE_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "this build brings its own allocator";

    std::mutex mutex;
    juce::CriticalSection section;
    int word = 0;
    AllocationWatch watch;
    {
        const std::lock_guard<std::mutex> guard (mutex);
    }
    {
        const juce::ScopedLock guard (section);
    }
    EXPECT_EQ (watch.locks(), 2);
    // A wait on a word that does not hold the expected value returns at once.
    ::syscall (SYS_futex, &word, FUTEX_WAIT_PRIVATE, 1, nullptr, nullptr, 0);
    EXPECT_EQ (watch.locks(), 3);
}

TEST (AudioThreadAllocation, ProcessBlockAllocatesNothing)
{
    if (! KORVANE_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "this build brings its own allocator";

    const ScopedDataRoot dataRoot;
    KorvaneAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    p.getEngine().setUiSnapshotEnabled (true);
    p.peakMeteringEnabled.store (true);
    p.monoCheckEnabled.store (true);

    MovingPlayHead head;
    head.position.setBpm (128.0);
    head.position.setIsPlaying (true);
    p.setPlayHead (&head);

    // Paths that leave work for the message thread: a macro on controller 20,
    // a hold pedal (controller 66) on a Space slot and a hardware XY pad on
    // controllers 16 and 17.
    const auto setRaw = [&p] (const char* id, float value) {
        p.getParameterTree().getRawParameterValue (id)->store (value);
        p.markParametersChanged(); // no listener hears a store into the plain value
    };
    setRaw ("macro1CC", 21.0f);
    setRaw ("fxRackMode", 1.0f);
    p.setFxSlotKindParameters (0, 14);
    setRaw ("fxSlot1HoldCc", 67.0f);
    HardwareXyMapping pad;
    pad.enabled = true;
    pad.x.source = pad.y.source = HardwareXyAxis::controller7Bit;
    pad.x.controller = 16;
    pad.y.controller = 17;
    p.setHardwareXyMapping (pad, false);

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
        m.addEvent (juce::MidiMessage::controllerEvent (1, 20, b * 3), 60);
        m.addEvent (juce::MidiMessage::controllerEvent (1, 66, b % 2 == 0 ? 127 : 0), 70);
        m.addEvent (juce::MidiMessage::controllerEvent (1, 16, (b * 11) % 128), 80);
        m.addEvent (juce::MidiMessage::controllerEvent (1, 17, (b * 7) % 128), 90);
        m.addEvent (juce::MidiMessage::controllerEvent (1, 30 + b, 64), 100);
        // A host passes system-exclusive messages on as well; one longer than
        // a MidiMessage holds in place must not be copied to the heap.
        const std::array<juce::uint8, 32> sysex { 0x7d, (juce::uint8) b };
        m.addEvent (juce::MidiMessage::createSysExMessage (sysex.data(), (int) sysex.size()), 110);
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

    int allocations = 0, locks = 0;
    for (int b = 0; b < numBlocks; ++b)
    {
        head.position.setPpqPosition (b % 6 == 5 ? juce::Optional<double>() : juce::Optional<double> (b * 0.5));
        cutoff->store (200.0f + 100.0f * (float) b);
        voiceLimit->store ((float) (b % 5));
        p.markParametersChanged();
        // Message thread work, outside the watch: learns armed, keys played on
        // the on-screen keyboard, an FX latency change, a panic, a new sound,
        // the host's bypass.
        if (b == 2)
            p.armMacroMidiLearn (2);
        if (b == 4)
            p.armModulationCcLearn();
        if (b == 6)
            p.armHardwareXyLearn (1);
        if (b % 3 == 0)
            p.getKeyboardState().noteOn (1, 72 + b % 12, 0.6f);
        if (b % 3 == 1)
            p.getKeyboardState().allNotesOff (1);
        if (b == 8)
            p.setFxSlotKindParameters (1, 29);
        if (b == 10)
            p.panic();
        if (b == 15)
            p.onSoundStateApplied();
        // A sound switch while keys and the pedal are held: the block after
        // its end strikes them again.
        if (b == 18)
            p.beginPresetSwitch();
        if (b == 19)
            p.endPresetSwitch();
        if (b == 12 || b == 14)
            p.getBypassParameter()->setValue (b == 12 ? 1.0f : 0.0f); // fades out, then in
        if (b % 4 == 3)
            runMessageThreadFor (2 * KorvaneAudioProcessor::requestPollIntervalMs);

        AllocationWatch watch;
        p.processBlock (buffer, midi[(size_t) b]);
        allocations += watch.count();
        locks += watch.locks();
    }
    p.setPlayHead (nullptr);

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
}

// Each built-in preset as a host loads it (one block, then the message
// thread's poll that makes its effects' buffers), then a 16-note chord struck
// in one block, held and released: the voices' starts, their clouds, scenes
// and modulation, and the preset's FX rack.
TEST (AudioThreadAllocation, EveryBuiltInPresetsChordAllocatesNothing)
{
    if (! KORVANE_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "this build brings its own allocator";

    const ScopedDataRoot dataRoot;
    std::size_t count = 0;
    const auto* rows = kvane::builtInPresetRows (count);
    std::string allocating;
    for (std::size_t i = 0; i < count; ++i)
    {
        KorvaneAudioProcessor p;
        p.prepareToPlay (48000.0, 256);
        ASSERT_TRUE (p.getPresetLibrary().loadFactoryPreset ((int) i)) << rows[i].name;
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer none, chord, release;
        none.ensureSize (1024);
        p.processBlock (buffer, none);
        p.updateFxSlotBuffers();
        for (int note = 36; note <= 81; note += 3)
        {
            chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            release.addEvent (juce::MidiMessage::noteOff (1, note), 100);
        }

        int allocations = 0;
        for (int b = 0; b < 12; ++b)
        {
            buffer.clear();
            AllocationWatch watch;
            p.processBlock (buffer, b == 0 ? chord : (b == 8 ? release : none));
            allocations += watch.count();
        }
        if (allocations != 0)
            allocating += std::string (rows[i].name) + " (" + std::to_string (allocations) + ") ";
    }
    EXPECT_TRUE (allocating.empty()) << allocating;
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
        p.markParametersChanged();

        AllocationWatch watch;
        p.processBlock (buffer, midi[(size_t) b]);
        allocations += watch.count();
    }
    EXPECT_EQ (allocations, 0);
}
} // namespace
