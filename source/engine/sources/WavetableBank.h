#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace kvane
{
// An immutable set of band-limited single-cycle tables. Each frame is stored at
// eleven levels of band limitation so an oscillator can pick, for its pitch and
// sample rate, the brightest level whose harmonics all stay below Nyquist.
// A bank is built completely (off the audio thread) before anyone sees it and
// is never written afterwards, so the audio thread and the editor share it
// through a shared pointer to const without any lock.
class WavetableBank
{
public:
    static constexpr int tableSize = 2048;               // samples of one cycle
    static constexpr int tableStride = tableSize + 1;     // plus the guard sample
    static constexpr int numMipLevels = 11;
    static constexpr int maxFrames = 256;
    static constexpr int floatsPerFrame = numMipLevels * tableStride; // 22,539

    // Harmonics kept by each level, level 0 first: level L keeps 1 .. 2^L.
    static constexpr std::array<int, numMipLevels> harmonicBudget { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024 };

    using Frames = std::vector<std::vector<float>>;

    // Leaves new samples unset: a build writes every sample of every level,
    // so zero-filling the tables first (22 MB for 256 frames) would only cost
    // time and a second pass over memory.
    template <typename T>
    struct UnsetSamplesAllocator : std::allocator<T>
    {
        template <typename U>
        struct rebind
        {
            using other = UnsetSamplesAllocator<U>;
        };

        UnsetSamplesAllocator() noexcept = default;
        template <typename U>
        UnsetSamplesAllocator (const UnsetSamplesAllocator<U>&) noexcept {}

        template <typename U>
        void construct (U* p) noexcept
        {
            ::new (static_cast<void*> (p)) U;
        }

        template <typename U, typename... Args>
        void construct (U* p, Args&&... args)
        {
            ::new (static_cast<void*> (p)) U (std::forward<Args> (args)...);
        }
    };

    using TableData = std::vector<float, UnsetSamplesAllocator<float>>;

    // The process-wide factory bank "Factory Core" (sine, triangle, saw,
    // square), built once on first use; safe to call from any thread.
    static const WavetableBank& getFactoryBank();

    // Builds a bank from decoded single-cycle frames of any length (at most the
    // first 256 are used). Returns an empty pointer for an empty frame list.
    static std::shared_ptr<const WavetableBank> createFromFrames (const Frames& frames, juce::String name);

    // The brightest level whose harmonic budget fits 0.48 x rate / frequency;
    // 0 (a sine) for non-positive inputs.
    static int getMipLevel (double frequencyHz, double sampleRate) noexcept;

    int getNumFrames() const noexcept { return static_cast<int> (tables.size() / floatsPerFrame); }

    // The 2,049 samples of one level of one frame; callers keep indices in range.
    const float* getTable (int frame, int level) const noexcept
    {
        return tables.data() + (static_cast<std::size_t> (frame) * numMipLevels + static_cast<std::size_t> (level)) * tableStride;
    }

    const juce::String& getName() const noexcept { return name; }

    // True when a read at blend 0 may leave frame B out: every sample +0 or
    // of a magnitude in [2^-100, 2^100). Then for any two reads a and b of the
    // bank, with or without flush-to-zero, b - a is finite, (b - a) x 0 is a
    // zero, and a is never -0 (see samplesAllowOneFrameAtBlendZero), so
    // a + (b - a) x 0 == a, bit for bit.
    bool readsOneFrameAtBlendZero() const noexcept { return oneFrameAtBlendZero; }
    // The test behind it, over count samples.
    static bool samplesAllowOneFrameAtBlendZero (const float* samples, std::size_t count) noexcept;

    // Frame-major: sample k of level L of frame F is at (F x 11 + L) x 2,049 + k.
    const TableData& getTableData() const noexcept { return tables; }

private:
    WavetableBank();                                    // the factory bank
    explicit WavetableBank (juce::String bankName);     // empty, filled by buildFromFrames

    void buildFromFrames (const Frames& frames);

    TableData tables;
    juce::String name;
    bool oneFrameAtBlendZero = false;
};
} // namespace kvane
