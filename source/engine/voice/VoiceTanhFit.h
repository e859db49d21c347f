#pragma once

// The constants of the voice's rational tanh fit. They sit apart from
// VoiceMath.h so that kernels built for other instruction sets can use them
// without taking in any of its inline code (which would then exist in two
// builds under one name).

namespace kvane::voicemath::detail
{
inline constexpr float tanhClamp = 7.90531110763549805f;
inline constexpr float tanhTiny = 0.0004f;
inline constexpr float n13 = -2.76076847742355e-16f, n11 = 2.00018790482477e-13f, n9 = -8.60467152213735e-11f,
                       n7 = 5.12229709037114e-08f, n5 = 1.48572235717979e-05f, n3 = 6.37261928875436e-04f,
                       n1 = 4.89352455891786e-03f;
inline constexpr float d6 = 1.19825839466702e-06f, d4 = 1.18534705686654e-04f, d2 = 2.26843463243900e-03f,
                       d0 = 4.89352518554385e-03f;
} // namespace kvane::voicemath::detail
