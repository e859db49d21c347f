#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace kvane
{
// One MIDI input mapped to an XY axis.
struct HardwareXyAxis
{
    enum Source
    {
        none = 0,
        controller7Bit = 1,
        controllerPair = 2, // 14 bit: most significant byte on n (0-31), least on n + 32
        pitchWheel = 3,
        channelPressure = 4
    };

    int source = none;
    int controller = 16; // 0-127, or the pair's first number 0-31
    int channel = 0;     // 0 any, else 1-16
    float minimum = 0.0f; // input value that maps to position 0
    float maximum = 1.0f; // input value that maps to position 1
    bool inverted = false;

    // Brings every field into its range; a span below 0.001 (or a value that
    // is not a number) gives the full travel.
    HardwareXyAxis sanitised() const noexcept;

    // Packed into one word so the audio thread reads an axis atomically.
    std::uint64_t pack() const noexcept;
    static HardwareXyAxis unpack (std::uint64_t word) noexcept;
};

struct HardwareXyMapping
{
    bool enabled = false;
    bool autoDepth = true;
    HardwareXyAxis x, y;

    const HardwareXyAxis& axis (int a) const noexcept { return a <= 0 ? x : y; }
    HardwareXyAxis& axis (int a) noexcept { return a <= 0 ? x : y; }
};

// Maps a user's MIDI hardware onto the HOME XY position: turns matching MIDI
// into axis positions on the audio thread, learns an axis from the next moving
// control and captures the travel of both axes. Everything the two threads
// share is an atomic; the pairing and learn tables belong to the audio thread.
class HardwareXyController
{
public:
    enum InputKind
    {
        controllerInput = 0,
        pitchWheelInput = 1,
        channelPressureInput = 2
    };

    struct MidiResult
    {
        int changedAxes = 0; // bit 0 X, bit 1 Y
        float x = 0.0f, y = 0.0f;
        bool learned = false;
    };

    HardwareXyController() noexcept;

    // Any thread.
    HardwareXyMapping load() const noexcept;
    HardwareXyAxis getAxis (int axis) const noexcept { return HardwareXyAxis::unpack (word (axis).load()); }
    bool isEnabled() const noexcept { return enabled.load(); }
    bool isAutoDepth() const noexcept { return autoDepth.load(); }

    // Message thread: sanitises and publishes; the audio thread ignores the
    // mapping while the two words are being replaced.
    void store (const HardwareXyMapping& mapping) noexcept;

    // Message thread: single fields, sanitised like store().
    void setAxis (int axis, const HardwareXyAxis& value) noexcept { word (axis).store (value.sanitised().pack()); }
    void setEnabled (bool shouldBeEnabled) noexcept { enabled.store (shouldBeEnabled); }
    void setAutoDepth (bool shouldRaise) noexcept { autoDepth.store (shouldRaise); }

    // Audio thread: one incoming message (kind, channel 1-16, controller
    // number, raw value).
    MidiResult processMidi (int kind, int channel, int number, int rawValue) noexcept;

    // Learn requests (message thread arms and cancels, the audio thread
    // completes with compare-and-swap).
    void armLearn (int axis) noexcept;
    void cancelLearn() noexcept { learnRequest.store (0); }
    int getLearnAxis() const noexcept { return static_cast<int> (learnRequest.load() & 3) - 1; }

    // Range capture.
    void beginCapture() noexcept;
    void setCaptureActive (bool active) noexcept { captureActive.store (active); }
    bool isCaptureActive() const noexcept { return captureActive.load(); }
    float getCapturedMinimum (int axis) const noexcept { return capturedMinimum[index (axis)].load (std::memory_order_relaxed); }
    float getCapturedMaximum (int axis) const noexcept { return capturedMaximum[index (axis)].load (std::memory_order_relaxed); }

    // Learn and capture need this much of the travel (four percent).
    static constexpr float minimumLearnSpan = 0.04f;

private:
    struct PairTable
    {
        std::array<int, 32> mostSignificant {}, leastSignificant {};
        std::uint32_t mostSeen = 0, leastSeen = 0;
    };

    struct Observed
    {
        float minimum = 0.0f, maximum = 0.0f;
    };

    struct Input
    {
        int source = 0;
        int number = 0;
        float value = 0.0f;
    };

    static constexpr int learnSlots = 162; // 128 controllers, 32 pairs, pitch wheel, pressure

    static size_t index (int axis) noexcept { return axis <= 0 ? 0 : 1; }
    std::atomic<std::uint64_t>& word (int axis) noexcept { return axis <= 0 ? xWord : yWord; }
    const std::atomic<std::uint64_t>& word (int axis) const noexcept { return axis <= 0 ? xWord : yWord; }

    void learn (const Input* inputs, int count, int channel, MidiResult& result) noexcept;

    std::atomic<std::uint64_t> xWord, yWord;
    std::atomic<bool> enabled { false };
    std::atomic<bool> autoDepth { true };
    std::atomic<bool> captureActive { false };
    std::atomic<std::uint64_t> learnRequest { 0 };
    std::atomic<std::uint32_t> learnRequestCounter { 0 };
    std::uint32_t learnTableSequence = 0;
    std::array<std::atomic<float>, 2> capturedMinimum {}, capturedMaximum {};
    std::array<PairTable, 16> pairTables {};
    std::array<std::array<Observed, learnSlots>, 16> learnTable {};
};
} // namespace kvane
