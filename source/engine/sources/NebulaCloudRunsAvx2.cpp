// The AVX2 run of a voice's clouds side by side (readCloudRunsAvx2): the
// grains of three or four clouds of six grains in one set of lanes, so that four
// clouds fill three registers of floats and six of doubles where one by one
// they fill three quarters of four and eight, and a sample's registers send
// their table loads together. Four clouds lie grain by grain
// (NebulaCloudQuadLanes.h), three cloud by cloud (NebulaCloudRunsLanes.h). Each lane's arithmetic is that of its cloud's
// own run (NebulaGrainLanesAvx2Frames.h), so each cloud gets its own run's bits.
//
// Built with -mavx2 for this file alone and chosen only where the AVX2 kind's
// runs are in use (also where a cloud's own run is the AVX-512 one: side by
// side in these lanes measured faster than cloud by cloud in the wider). No FMA, as the cloud's own run. Internal linkage for all it defines
// but the kernel.

#include "engine/sources/NebulaGrainLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include "engine/sources/NebulaCloudQuadLanes.h"

namespace kvane::nebulalanes
{
int readCloudRunsAvx2 (const CloudRuns& run, int samples) noexcept
{
    switch (run.clouds)
    {
        case 2:  return readCloudPairRunsAvx2 (run, samples);
        case 3:  return readCloudRuns<3> (run, samples);
        case 4:  return readCloudQuad (run, samples);
        default: return 0;
    }
}
} // namespace kvane::nebulalanes
#endif
