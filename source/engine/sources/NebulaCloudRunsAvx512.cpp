// The run of a voice's three or four clouds side by side on a processor with
// AVX-512 F, VL, BW and DQ (readCloudRunsAvx512): the AVX2 run's lanes of
// floats (NebulaCloudRunsLanes.h, NebulaCloudQuadLanes.h), each register's eight phases and lives in
// one register of doubles, so that a sample's steps, table indices,
// fractions and lives take one instruction where the halves took two and a
// join, and the lanes' state gets the 32 registers. Each lane's arithmetic is
// the AVX2 run's, so each cloud gets its own run's bits.
//
// Built with AVX-512 F, VL, BW and DQ for this file alone and chosen only
// where the AVX-512 grain run is in use (its dispatch checks all four). No
// FMA. Internal linkage for all it defines but the kernel.

#include "engine/sources/NebulaGrainLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
 // GCC 12's AVX-512 headers leave a register undefined on purpose in some
 // intrinsics (the lanes are all written), which its own checks then report.
 #if defined(__GNUC__) && ! defined(__clang__)
  #pragma GCC diagnostic ignored "-Wuninitialized"
  #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
 #endif
 #include "engine/sources/NebulaCloudPairLanes.h"
 #include "engine/sources/NebulaCloudQuadLanes.h"

namespace kvane::nebulalanes
{
int readCloudRunsAvx512 (const CloudRuns& run, int samples) noexcept
{
    switch (run.clouds)
    {
        case 2:  return readCloudPair (run, samples);
        case 3:  return readCloudRuns<3> (run, samples);
        case 4:  return readCloudQuad (run, samples);
        default: return 0;
    }
}
} // namespace kvane::nebulalanes
#endif
