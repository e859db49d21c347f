// A picture of moving traces is held while every point of the traces lies
// within half a device pixel of the point it was drawn from, and drawn again
// once one has moved that far, however slowly it crept there.

#include "editor/home/drawing/PictureTraces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using kvane::home::CardPictureKey;
using kvane::home::PictureTraces;
using Points = std::vector<juce::Point<float>>;

// Two short traces one after the other: a ramp with a steep edge, and a flat line.
Points twoTraces()
{
    Points points;
    for (int k = 0; k < 12; ++k)
        points.push_back ({ 10.0f + 2.0f * (float) k, k < 11 ? 40.0f - 2.5f * (float) k : 40.0f });
    for (int k = 0; k < 12; ++k)
        points.push_back ({ 10.0f + 2.0f * (float) k, 52.0f });
    return points;
}

CardPictureKey keyOf (int value)
{
    CardPictureKey key;
    key.add (value);
    return key;
}
} // namespace

TEST (PictureTraces, HoldsTracesThatMovedLessThanTheStep)
{
    // At a pixel scale of 2 the step is a quarter of a page pixel.
    const float step = 0.25f;
    const struct
    {
        const char* what;
        int point;
        juce::Point<float> by;
        bool moves;
    } cases[] {
        { "unchanged", 0, {}, false },
        { "one point just under the step down", 5, { 0.0f, 0.249f }, false },
        { "one point just under the step along", 23, { -0.249f, 0.0f }, false },
        { "one point a step down", 5, { 0.0f, 0.25f }, true },
        { "the last point a step up", 23, { 0.0f, -0.3f }, true },
        { "the first point a step along", 0, { 0.26f, 0.0f }, true },
        { "a point that is not a number", 7, { std::numeric_limits<float>::quiet_NaN(), 0.0f }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PictureTraces traces;
        const auto drawn = twoTraces();
        ASSERT_TRUE (traces.moved (keyOf (1), drawn, step)); // nothing held yet: the picture is drawn
        const auto firstRevision = traces.revision();
        auto now = drawn;
        now[(size_t) c.point] += c.by;
        EXPECT_EQ (traces.moved (keyOf (1), now, step), c.moves);
        EXPECT_EQ (traces.revision() != firstRevision, c.moves);
        // The held points are what the picture shows: the new ones once they moved, else the drawn ones.
        const auto& expected = c.moves ? now : drawn;
        for (size_t k = 0; k < expected.size(); ++k)
            if (! std::isnan (expected[k].x))
                EXPECT_EQ (traces.points()[k], expected[k]) << k;
    }
}

TEST (PictureTraces, ComparesWithThePointsDrawnNotThePreviousCall)
{
    // Every point creeps down a fifth of the step a call: each call is close
    // to the one before, but the fifth lies the whole step from what was drawn.
    PictureTraces traces;
    const float step = 0.5f;
    auto points = twoTraces();
    traces.moved (keyOf (1), points, step);
    const auto drawn = traces.revision();
    for (int call = 1; call <= 12; ++call)
    {
        SCOPED_TRACE (call);
        for (auto& p : points)
            p.y += 0.2f * step * 1.0001f;
        EXPECT_EQ (traces.moved (keyOf (1), points, step), call == 5 || call == 10);
    }
    EXPECT_EQ (traces.revision(), drawn + 2);
    EXPECT_EQ (traces.recentMoves(), 2); // of the last eight calls, the fifth and the tenth
}

TEST (PictureTraces, DrawsAgainWhenWhatIsNotAPointChanges)
{
    const auto points = twoTraces();
    PictureTraces traces;
    traces.moved (keyOf (1), points, 0.5f);
    EXPECT_TRUE (traces.moved (keyOf (2), points, 0.5f)) << "another key: a level step or a colour";
    EXPECT_FALSE (traces.moved (keyOf (2), points, 0.5f));
    EXPECT_TRUE (traces.moved (keyOf (2), Points (points.begin(), points.end() - 1), 0.5f)) << "fewer points";
    // Moving on every call, the traces count as moving on each of the last eight.
    for (int call = 0; call < 8; ++call)
        traces.moved (keyOf (3 + call), points, 0.5f);
    EXPECT_EQ (traces.recentMoves(), 8);
}

TEST (PictureTraces, WorksTracesOutAgainOnlyWhenTheirInputsChanged)
{
    PictureTraces traces;
    int workedOut = 0;
    float shift = 0.0f;
    const auto workOut = [&] (Points& points) {
        ++workedOut;
        points = twoTraces();
        for (auto& p : points)
            p.y += shift;
    };
    EXPECT_TRUE (traces.moved (keyOf (1), keyOf (10), workOut, 0.5f));
    EXPECT_FALSE (traces.moved (keyOf (1), keyOf (10), workOut, 0.5f));
    EXPECT_EQ (workedOut, 1) << "the same inputs: the same points";
    shift = 0.3f;
    EXPECT_FALSE (traces.moved (keyOf (1), keyOf (11), workOut, 0.5f)) << "new inputs, traces within the step";
    shift = 0.6f;
    EXPECT_TRUE (traces.moved (keyOf (1), keyOf (12), workOut, 0.5f)) << "measured from the drawn points, not the previous call's";
    EXPECT_TRUE (traces.moved (keyOf (2), keyOf (12), workOut, 0.5f)) << "another key with the same inputs";
    EXPECT_EQ (workedOut, 4);
    EXPECT_EQ (traces.points()[0].y, twoTraces()[0].y + 0.6f);
}
