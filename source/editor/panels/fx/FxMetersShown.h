#pragma once

#include "effects/FxMeters.h"

class KorvaneAudioProcessor;

namespace kvane::editor::fx
{
// The rack's meter levels as the editor shows them: read from the rack while
// the interface moves, at rest (every level at the floor, no gain reduction)
// while visual feedback is off, so that nothing follows the sound there.
FxMeterReadout shownMeterLevels (KorvaneAudioProcessor& processor);
} // namespace kvane::editor::fx
