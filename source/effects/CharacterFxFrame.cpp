/*
 * Non-finite rates are replaced first, because std::clamp would let NaN through.
 */
#include "effects/CharacterFxFrame.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
double fxClampSampleRate (double rate) noexcept
{
    if (! std::isfinite (rate))
        return 48000.0;
    return std::clamp (rate, 8000.0, 384000.0);
}
} // namespace kvane
