#pragma once

// The editor's panels and the detail pages it builds as whole components,
// one header each.

#include "editor/pages/WavetablePage.h"
#include "editor/pages/MsegPage.h"
#include "editor/panels/KorvaneOutputFinishPanel.h"
#include "editor/panels/KorvaneOscillatorLabPanel.h"
#include "editor/panels/KorvaneMidiXYPanel.h"
#include "editor/panels/KorvanePerformanceOptionsPanel.h"
#include "editor/panels/KorvaneFxTelemetryPanel.h"
