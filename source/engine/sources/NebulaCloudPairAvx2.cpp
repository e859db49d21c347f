// The AVX2 run of a voice's two clouds of six grains side by side
// (readCloudPairRunsAvx2), the lanes of NebulaCloudPairLanes.h.
//
// Built with -mavx2 for this file alone and chosen only where the AVX2 kind's
// runs are in use. No FMA, as the cloud's own run. Internal linkage for all
// it defines but the kernel.

#include "engine/sources/NebulaGrainLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include "engine/sources/NebulaCloudPairLanes.h"

namespace kvane::nebulalanes
{
int readCloudPairRunsAvx2 (const CloudRuns& run, int samples) noexcept
{
    return run.clouds == 2 ? readCloudPair (run, samples) : 0;
}
} // namespace kvane::nebulalanes
#endif
