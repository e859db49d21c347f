#pragma once

#include <array>
#include <cstdint>

namespace kvane
{
// Settings of one modulation route; the snapshot's modRoutes have this form.
struct ModRoute
{
    bool enabled = true;
    std::int32_t source = 0;      // kvane::ModSource
    std::int32_t destination = 0; // kvane::ModDestination, 0 none
    float amount = 0.0f;
    std::int32_t via = 0;         // kvane::ModSource scaling the route, 0 none
    std::int32_t fxTarget = 0;    // kvane::FxModDestination, 0 none
    std::int32_t polarity = 0;    // 0 Native, 1 Bipolar, 2 Unipolar, 3 Invert
    float curve = 0.0f;
    std::int32_t curveMode = 0;   // 0 Power, 1 S-Curve
    float smoothingSeconds = 0.0f;
    bool macroRangeEnabled = false;
    float macroRangeMin = 0.0f;
    float macroRangeMax = 0.0f;
};

inline constexpr int numModRoutes = 64;
inline constexpr int numModSourceValues = 33;   // sources 1-33
inline constexpr int numModDestinationSums = 47; // synth destinations 1-47

// Current value of every modulation source 1-33 (element s - 1 for source s).
struct ModSourceValues
{
    std::array<float, numModSourceValues> values {};

    float get (int source) const noexcept
    {
        return source >= 1 && source <= numModSourceValues ? values[(std::size_t) source - 1] : 0.0f;
    }
    void set (int source, float value) noexcept
    {
        if (source >= 1 && source <= numModSourceValues)
            values[(std::size_t) source - 1] = value;
    }
};

// The summed modulation of the 47 synth destinations.
struct ModDestinationValues
{
    std::array<float, numModDestinationSums> sums {};
};

// The global matrix's modulation of the FX rack, per slot 1-16 (index slot - 1).
struct FxModulationBlock
{
    using PerSlot = std::array<float, 16>;

    PerSlot inputGainDb {};
    PerSlot outputGainDb {};
    PerSlot mix {};
    PerSlot reactorTwist {}, reactorBody {}, reactorBite {}, reactorCoupling {};
    PerSlot ferrixMetal {}, ferrixTone {}, ferrixAttack {}, ferrixRaw {};
    PerSlot thermionHeat {}, thermionBody {}, thermionPressure {}, thermionTone {};
    std::array<float, 16 * 16> genericParameters {}; // slot-major: (slot - 1) x 16 + (parameter - 1)
};

// What one global evaluation produces: the destination sums, then the FX block.
struct GlobalModulationResult
{
    ModDestinationValues destinations;
    FxModulationBlock fx;
};

// The modulation matrix: evaluates up to 64 routes per sample. The engine owns
// one global matrix, whose result drives the FX rack; every voice owns one for
// the synth destinations.
//
// Until the route evaluation is built, the matrix keeps the routes it is given
// and knows which are active, but every evaluation produces zero modulation.
class ModMatrix
{
public:
    void prepare (double newSampleRate) noexcept;
    void reset() noexcept {}
    void setRoutes (const std::array<ModRoute, numModRoutes>& newRoutes) noexcept;

    // A route is active when it is on, reads a source and has a target and an
    // effect; without active routes every evaluation gives zero modulation.
    static bool isActive (const ModRoute& route) noexcept;
    bool hasActiveRoutes() const noexcept { return activeRouteCount > 0; }

    void processGlobal (const ModSourceValues& sources, GlobalModulationResult& result) const noexcept;
    void processVoice (const ModSourceValues& sources, ModDestinationValues& result) const noexcept;

    const std::array<ModRoute, numModRoutes>& getRoutes() const noexcept { return routes; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    std::array<ModRoute, numModRoutes> routes {};
    int activeRouteCount = 0;
    double sampleRate = 44100.0;
};
} // namespace kvane
