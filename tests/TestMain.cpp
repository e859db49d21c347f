// One process-wide setup for every test: JUCE's message manager (components,
// AsyncUpdater and plug-in hosting need it) and a private application-data
// root, so no test ever writes into the real user's folders.

#include "content/WavetableTestSupport.h"
#include "platform/AppDataPaths.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
juce::File makePrivateHome()
{
    auto home = juce::File::createTempFile ("korvane-test-home");
    home.createDirectory();
    return home;
}
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    const auto home = makePrivateHome();
    const auto config = home.getChildFile (".config");
    config.createDirectory();
    // Plug-ins loaded in-process and programs started by tests read these.
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    kvane::platform::setUserApplicationDataRootOverride (config);
    kvane::test::useNoStarterPack(); // the tests about the starter pack ask for it

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
