// Compiled for AVX2 (see korvane_avx2_source_options): the voice's own run
// for the Asymmetric drive (see VoiceRunAvx2Kernel.h).

#include "engine/voice/VoiceFilterDrive.h"

#if defined(__x86_64__) || defined(_M_X64)
#include "engine/voice/VoiceRunAvx2Kernel.h"

namespace kvane::voicefilterdrive
{
template void detail::runVoiceStyleAvx2<3, false> (const voicegroupfilter::Kind&, const voicegroupfilter::Lane&, int,
                                                   voicedecimation::Beside*) noexcept;
template void detail::runVoiceStyleAvx2<3, true> (const voicegroupfilter::Kind&, const voicegroupfilter::Lane&, int,
                                                  voicedecimation::Beside*) noexcept;
} // namespace kvane::voicefilterdrive
#endif
