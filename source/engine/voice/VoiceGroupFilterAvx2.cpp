// Compiled for AVX2 (see korvane_avx2_source_options): two voices per
// register, or eight ladder blocks.
// This file calls no inline code it shares with the rest of the program.

#include "engine/voice/VoiceGroupFilter.h"
#include "engine/voice/VoiceGroupLadder.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#include <type_traits>

#include "engine/voice/VoiceGroupFilterAvx2Ops.h"
#include "engine/voice/VoiceGroupFilterKernel.h"
#include "engine/voice/VoiceGroupLadderKernel.h"

namespace kvane::voicegroupfilter
{
void runAvx2 (const Kind& kind, const Lane* const* lanes, int count) noexcept
{
    GroupLoop<Avx2>::dispatch (kind, lanes, count);
}

void runLadderAvx2 (LadderBlocks& blocks, int count) noexcept { LadderLoop<Avx2>::run (blocks, count); }
} // namespace kvane::voicegroupfilter
#else
namespace kvane::voicegroupfilter
{
// Never chosen on other processors; present so the program links.
void runAvx2 (const Kind&, const Lane* const*, int) noexcept {}
void runLadderAvx2 (LadderBlocks&, int) noexcept {}
} // namespace kvane::voicegroupfilter
#endif
