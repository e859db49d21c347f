/*
 * Turns stereo peak readings into falling dB levels and held peaks, using the time between calls
 * and not their number. update ends by storing now, from which the next call measures its falls.
 * rest rebuilds the state by running update on silence, and secondsToFloor works from the same
 * state and fall rates.
 */
#include "ui/MeterBallistics.h"

#include <algorithm>
#include <cmath>

namespace kvane::ui
{
namespace
{
// The scale's floor and the two falls, shared by the update and by the time
// silence takes to bring the meter down, so the two cannot part.
constexpr float floorDb = -60.0f;
constexpr float levelFallDbPerSecond = 24.0f;
constexpr float peakFallDbPerSecond = 12.0f;
} // namespace

void MeterBallistics::update (const std::array<float, 2>& levels, double now) noexcept
{
    // Zero on the first reading or when the clock steps back, since a negative fall would raise
    // the level.
    const double elapsed = lastUpdate < 0.0 ? 0.0 : std::max (0.0, now - lastUpdate);
    const double holdEnd = now + 1.0;

    for (std::size_t c = 0; c < 2; ++c)
    {
        float v = levels[c];
        v = std::isfinite (v) ? std::max (v, 0.0f) : 0.0f;
        const float db = v > 0.001f ? 20.0f * std::log10 (v) : floorDb;

        if (v > 0.0f && v < 0.001f)
            quietUntil[c] = holdEnd;
        if (v == 0.001f)
            floorUntil[c] = holdEnd;
        overload[c] = overload[c] || v > 1.0f;

        levelDb[c] = std::max (levelDb[c] - levelFallDbPerSecond * (float) elapsed, db);

        if (db >= peakDb[c])
        {
            peakDb[c] = db;
            peakHoldUntil[c] = holdEnd;
        }
        else
        {
            // Only time after the hold counts: with a hold until 1.0 s, a last update at 0.9 and
            // now 1.1, the peak drops 0.1 x 12 = 1.2 dB.
            const double ref = peakHoldUntil[c] > lastUpdate ? peakHoldUntil[c] : lastUpdate;
            peakDb[c] = std::max (peakDb[c] - peakFallDbPerSecond * (float) std::max (0.0, now - ref), levelDb[c]);
        }
    }
    lastUpdate = now;
}

double MeterBallistics::secondsToFloor (double now) const noexcept
{
    double longest = 0.0;
    for (std::size_t c = 0; c < 2; ++c)
    {
        const double held = std::max (0.0, peakHoldUntil[c] - now);
        // Silence at the floor renews the hold, so it counts only above the floor. A fresh 0 dB
        // peak gives 1 + 60 / 12 = 6 s.
        const double peakFall = peakDb[c] > floorDb ? held + (peakDb[c] - floorDb) / peakFallDbPerSecond : 0.0;
        const double levelFall = levelDb[c] > floorDb ? (levelDb[c] - floorDb) / levelFallDbPerSecond : 0.0;
        longest = std::max ({ longest, peakFall, levelFall, quietUntil[c] - now, floorUntil[c] - now });
    }
    return longest;
}

void MeterBallistics::rest (const std::array<float, 2>& levels, double now) noexcept
{
    MeterBallistics still;
    still.overload = overload;
    still.update ({ 0.0f, 0.0f }, now);
    for (std::size_t c = 0; c < 2; ++c)
        still.overload[c] = still.overload[c] || (std::isfinite (levels[c]) && levels[c] > 1.0f);
    still.lastUpdate = lastUpdate < 0.0 ? now : lastUpdate;
    *this = still;
}
} // namespace kvane::ui
