#include "editor/panels/fx/FxMetersShown.h"

#include "processor/KorvaneAudioProcessor.h"

namespace kvane::editor::fx
{
FxMeterReadout shownMeterLevels (KorvaneAudioProcessor& processor)
{
    if (processor.getUiVisualQuality() > 0)
        return processor.getEngine().getCurrentFxRack().getMeterLevels();
    FxMeterReadout rest;
    rest.rows[16].gainReductionDb = rest.rows[16].outputDb; // the last row's third figure is the rack's output level
    return rest;
}
} // namespace kvane::editor::fx
