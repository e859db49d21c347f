// The choice between the fold-and-route's AVX2 and AVX-512 forms, made in a
// file built for the baseline processor so that asking is safe anywhere.

#include "engine/voice/VoiceMixLanes.h"

namespace kvane::voicemixlanes
{
namespace
{
bool wideAvailable() noexcept
{
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
    // The compiler's check includes the system saving the AVX-512 registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0 && __builtin_cpu_supports ("avx512f") != 0;
#else
    return false;
#endif
}

// Chosen once while the program starts, before any audio runs.
bool wideOn = wideAvailable();
} // namespace

FoldRouteRun foldRouteRunInUse() noexcept { return wideOn ? foldRouteRunAvx512 : foldRouteRunAvx2; }

bool useWideFoldRoute (bool on) noexcept
{
    if (on && ! wideAvailable())
        return false;
    wideOn = on;
    return true;
}
} // namespace kvane::voicemixlanes
