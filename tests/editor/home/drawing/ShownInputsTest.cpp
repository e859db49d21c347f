#include "editor/home/drawing/ShownInputs.h"

#include <gtest/gtest.h>

#include <cmath>

using kvane::home::ShownInputs;
using kvane::home::VisibleInputs;

namespace
{
// A view drawn from one exact input (a mode) and one value in steps of 1.
VisibleInputs view (int mode, double value)
{
    VisibleInputs inputs;
    inputs.exactly (mode).within (value, 1.0);
    return inputs;
}
} // namespace

// Each step runs on what the steps before it kept; the value is compared with
// the one last found changed, not with the one before it.
TEST (ShownInputs, AViewRepaintsWhenAnExactInputChangesOrAValueMovedAWholeStep)
{
    ShownInputs shown;
    const struct
    {
        const char* what;
        int mode;
        double value;
        bool changed;
    } steps[] {
        { "the first call", 0, 0.0, true },
        { "the same again", 0, 0.0, false },
        { "a value creeping by 0.4", 0, 0.4, false },
        { "on by 0.4", 0, 0.8, false },
        { "a whole step from the shown one", 0, 1.2, true },
        { "jitter about a rounding edge", 0, 1.49, false },
        { "and back under it", 0, 1.51, false },
        { "the other way", 0, 0.3, false },
        { "a step below", 0, 0.2, true },
        { "an exact input", 1, 0.2, true },
        { "not a number", 1, std::nan (""), true },
        { "still not a number", 1, std::nan (""), false },
        { "a number again", 1, 0.2, true },
    };
    for (const auto& s : steps)
        EXPECT_EQ (shown.changed (3, view (s.mode, s.value)), s.changed) << s.what;

    // Another view keeps its own: its first call is a change, and the first
    // view's shown value stays.
    EXPECT_TRUE (shown.changed (4, view (1, 0.2)));
    EXPECT_FALSE (shown.changed (3, view (1, 0.2)));
    shown.forget();
    EXPECT_TRUE (shown.changed (3, view (1, 0.2)));
}

TEST (ShownInputs, ValuesCompareInTheirOwnStepsAndRoundedOnesExactly)
{
    // One value in fine steps, one in coarse: each moves by its own.
    const auto two = [] (double fine, double coarse) {
        VisibleInputs inputs;
        inputs.within (fine, 0.01).within (coarse, 10.0);
        return inputs;
    };
    EXPECT_FALSE (two (0.005, 9.0).differFrom (two (0.0, 0.0)));
    EXPECT_TRUE (two (0.011, 0.0).differFrom (two (0.0, 0.0)));
    EXPECT_TRUE (two (0.0, 10.5).differFrom (two (0.0, 0.0)));
    // A view with another number of values is another picture.
    VisibleInputs one;
    one.within (0.0, 0.01);
    EXPECT_TRUE (one.differFrom (two (0.0, 0.0)));

    // Rounded values (a trace's many points) differ once they round apart.
    const auto rounded = [] (double v) {
        VisibleInputs inputs;
        inputs.rounded (v, 0.5);
        return inputs;
    };
    EXPECT_FALSE (rounded (1.1).differFrom (rounded (0.9)));
    EXPECT_TRUE (rounded (1.3).differFrom (rounded (1.2)));
    EXPECT_TRUE (rounded (std::nan ("")).differFrom (rounded (0.0)));
}
