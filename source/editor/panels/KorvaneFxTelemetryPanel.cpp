#include "editor/panels/KorvaneFxTelemetryPanel.h"

#include "editor/panels/PanelCard.h"

KorvaneFxTelemetryPanel::KorvaneFxTelemetryPanel()
{
    setComponentID ("fx.telemetry");
    for (int s = 0; s < 16; ++s)
    {
        meters[(std::size_t) s * 3] = -72.0f;
        meters[(std::size_t) s * 3 + 1] = -72.0f;
        meters[(std::size_t) s * 3 + 2] = 0.0f;
    }
    meters[48] = meters[49] = meters[50] = -72.0f;
}

void KorvaneFxTelemetryPanel::paint (juce::Graphics& g) { kvane::editor::paintPanelCard (*this, g); }
