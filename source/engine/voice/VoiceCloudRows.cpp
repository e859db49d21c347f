// The four-lane form of a run's cloud rows and the choice of form; the
// eight-lane form is in VoiceCloudRowsAvx2.cpp.

#include "engine/voice/VoiceCloudRows.h"

#include "engine/sources/UnisonLanes.h"
#include "engine/voice/VoiceSculpt.h"

#include <algorithm>
#include <bit>

namespace kvane::voicecloudrows
{
void shapeSse2 (const Rows& rows) noexcept
{
    using voicemath::F4;
    const F4 w1 (rows.weights[0]), w2 (rows.weights[1]), w3 (rows.weights[2]), w4 (rows.weights[3]);
    for (unsigned p = rows.plan; p != 0; p &= p - 1)
    {
        const int k = std::countr_zero (p);
        // Four samples of the one cloud to the lanes, each lane the sculpt of
        // renderClouds' lane k; the lanes past the run's end take zeros.
        for (int t = 0; t < rows.count; t += 4)
        {
            const int m = std::min (4, rows.count - t);
            alignas (16) float l[4] {}, r[4] {}, a[4] {}, g[4] {}, w[4][4] {};
            for (int i = 0; i < m; ++i)
            {
                l[i] = rows.left[k][t + i];
                r[i] = rows.right[k][t + i];
                a[i] = rows.amounts[(t + i) * rows.amountStride + k];
                g[i] = rows.gains[(t + i) * rows.gainStride + k];
                if (rows.sampleWeights != nullptr)
                    for (int j = 0; j < 4; ++j)
                        w[j][i] = rows.sampleWeights[4 * (t + i) + j];
            }
            F4 left = F4::load (l), right = F4::load (r);
            if (rows.sculpted)
            {
                const F4 amount = F4::load (a);
                if (rows.sampleWeights != nullptr)
                {
                    const F4 s1 = F4::load (w[0]), s2 = F4::load (w[1]), s3 = F4::load (w[2]), s4 = F4::load (w[3]);
                    left = voicesculpt::shape (left, amount, s1, s2, s3, s4);
                    right = voicesculpt::shape (right, amount, s1, s2, s3, s4);
                }
                else
                {
                    left = voicesculpt::shape (left, amount, w1, w2, w3, w4);
                    right = voicesculpt::shape (right, amount, w1, w2, w3, w4);
                }
            }
            const F4 gain = F4::load (g);
            (gain * left).store (l);
            (gain * right).store (r);
            for (int i = 0; i < m; ++i)
            {
                rows.outLeft[k][t + i] = l[i];
                rows.outRight[k][t + i] = r[i];
            }
        }
    }
}

Kernel activeKernel() noexcept
{
    return unisonlanes::activeKernelKind() == unisonlanes::KernelKind::avx2 ? shapeAvx2 : shapeSse2;
}

#if ! (defined(__x86_64__) || defined(_M_X64))
// Never chosen on other processors; present so the program links.
void shapeAvx2 (const Rows& rows) noexcept { shapeSse2 (rows); }
#endif
} // namespace kvane::voicecloudrows
