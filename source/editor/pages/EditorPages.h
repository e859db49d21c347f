#pragma once

// The controls each page holds, one struct per page in its own header. Each
// page's file builds and lays out its own struct; the editor owns them and
// reaches every control by name. Each struct grows with its page.

#include "editor/pages/SynthPage.h"
#include "editor/pages/ModulationPage.h"
#include "editor/pages/RoutingPage.h"
#include "editor/pages/CharacterPage.h"
#include "editor/pages/FxPage.h"
#include "editor/pages/PerformancePage.h"
#include "editor/pages/ArpSeqPage.h"
