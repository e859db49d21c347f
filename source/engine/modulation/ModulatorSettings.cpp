/*
 * Copies the snapshot's LFO settings into an LFO, adjusting only retrigger mode and polarity on
 * the way.
 */
#include "engine/modulation/ModulatorSettings.h"

#include <algorithm>

namespace kvane
{
void applyLfoSettings (Lfo& lfo, const LfoSettings& s) noexcept
{
    lfo.setWaveform (s.shape);
    lfo.setRateHz (s.rateHz);
    lfo.setTempoSync (s.tempoSync);
    lfo.setSyncBeats (s.syncBeats);
    lfo.setPhaseOffset (s.phase);
    // Held to the nearest valid mode, so 7 arrives as 2.
    lfo.setRetriggerMode (std::clamp (s.retriggerMode, 0, 2));
    lfo.setPolarity (s.unipolar ? 1 : 0);
    lfo.setDelaySeconds (s.delaySeconds);
    lfo.setFadeInSeconds (s.fadeInSeconds);
    lfo.setSlewSeconds (s.slewSeconds);
}
} // namespace kvane
