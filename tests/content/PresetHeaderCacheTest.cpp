#include "PresetTestSupport.h"

using kvane::test::PresetLibraryFixture;

// File times here have whole seconds, so a rewrite within the same second at
// the same size looks unchanged to the header cache: the library's own writes
// must not be read back as they were.
TEST_F (PresetLibraryFixture, OwnRewritesOfTheSameSizeAreReadBackAtOnce)
{
    ASSERT_TRUE (library().saveUserPresetAs ("Warm Pad", "Pad", "", ""));
    const auto id = library().getCurrentPresetId();
    for (const char* genre : { "Ambient", "Cinema!", "Techno." })
    {
        auto entry = *library().findPreset (id);
        entry.genre = genre;
        ASSERT_TRUE (library().updateUserPresetMetadata (id, entry)) << library().getStatusText();
        EXPECT_EQ (library().findPreset (id)->genre, genre);
    }

    // A preset saved again where a deleted one was gets its own id.
    ASSERT_TRUE (library().deleteUserPreset (id));
    ASSERT_TRUE (library().saveUserPresetAs ("Warm Pad", "Pad", "", ""));
    const auto again = library().getCurrentPresetId();
    EXPECT_NE (again, id);
    ASSERT_NE (library().findPreset (again), nullptr);
    EXPECT_EQ (library().findPreset (id), nullptr);
}
