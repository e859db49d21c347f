// A slot gives its classic instances their records again only when a record
// moved or an instance came live (a host moving a slot's mix in every block
// leaves the instances alone). Each row plays a rack through edits and kind
// switches and requires the output of a rack that, after every record, is
// made to apply everything it holds again.

#include "effects/FxRack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using kvane::FxRack;
using kvane::FxRackSettings;

constexpr double rate = 48000.0;
constexpr int blockSize = 64, numBlocks = 14;

float input (int i) { return 0.5f * std::sin (0.013f * (float) i) + 0.2f * std::sin (0.31f * (float) i); }

struct Edit
{
    const char* name;
    // Before block b's record is applied: edits the record, and may run the
    // message thread's buffer poll.
    std::function<void (FxRackSettings&, FxRack&, int b)> before;
};

std::vector<float> play (const Edit& edit, bool applyEverything, bool edited = true)
{
    auto rack = std::make_unique<FxRack>();
    FxRackSettings s;
    s.fxRackMode = true;
    s.fxSlots[0].kind = 1; // Distortion
    s.fxSlots[0].mix = 0.8f;
    s.fxSlots[0].distortion.driveDb = 12.0f;
    s.fxSlots[0].chorus.depthMs = 9.0f;
    s.fxSlots[0].chorus.delayMs = 4.0f;
    s.fxSlots[0].chorus.rateHz = 2.0f;
    rack->applySettings (s);
    rack->prepare (rate);
    rack->prepareSlotKinds (s);
    rack->applySettings (s);
    rack->updateGainTargets();

    std::vector<float> out;
    for (int b = 0; b < numBlocks; ++b)
    {
        if (edited)
            edit.before (s, *rack, b);
        rack->applySettings (s);
        if (applyEverything)
            rack->applySettings (rack->getSettings()); // its own record: everything again
        rack->beginBlock();
        for (int i = b * blockSize; i < (b + 1) * blockSize; ++i)
        {
            float l = input (i), r = input (i + 7);
            rack->process (l, r);
            out.push_back (l);
            out.push_back (r);
        }
        rack->updateMeters (blockSize);
    }
    return out;
}

TEST (FxSlotInstanceApply, InstancesTakeEveryRecordThatMattersAndOnlyThose)
{
    const Edit edits[] {
        { "the running kind's record moved in every block",
          [] (FxRackSettings& s, FxRack&, int b) { s.fxSlots[0].distortion.driveDb = 6.0f + (float) b; } },
        { "another classic kind's record edited, then switched to",
          [] (FxRackSettings& s, FxRack&, int b)
          {
              if (b == 3)
                  s.fxSlots[0].eq.lowGainDb = 9.0f;
              if (b == 7)
                  s.fxSlots[0].kind = 8; // 3-Band EQ
          } },
        { "a kind whose buffers went and came back",
          [] (FxRackSettings& s, FxRack& rack, int b)
          {
              if (b == 2)
              {
                  s.fxSlots[0].kind = 2; // Chorus
                  rack.prepareSlotKinds (s); // the poll makes its lines
              }
              if (b == 5)
                  s.fxSlots[0].kind = 1;
              if (b == 7)
                  rack.prepareSlotKinds (s); // the poll frees the chorus lines and its settings
              if (b == 10)
              {
                  s.fxSlots[0].kind = 2;
                  rack.prepareSlotKinds (s); // and makes them again
              }
          } },
        { "the slot's mix alone moved in every block",
          [] (FxRackSettings& s, FxRack&, int b) { s.fxSlots[0].mix = 0.3f + 0.05f * (float) b; } },
    };

    for (const auto& e : edits)
    {
        const auto out = play (e, false);
        const auto expected = play (e, true);
        ASSERT_EQ (out.size(), expected.size());
        EXPECT_EQ (std::memcmp (out.data(), expected.data(), out.size() * sizeof (float)), 0) << e.name;
        EXPECT_NE (out, play (e, false, false)) << e.name << ": the edits should be heard";
    }
}
} // namespace
