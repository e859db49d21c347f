// The AVX2 kernel of a cloud's grains: all eight grains side by side, their
// phases and lives four to a register of doubles, everything else eight to a
// register of floats. The grains' fields come in as one 16-byte load per grain
// and field group, turned into lanes by shuffles; each grain's four table
// samples (two frames, two neighbours) come in as two 8-byte loads through one
// table offset. A run is built for its cloud's count (only those lanes read),
// sums its samples eight at a time, grain rows in grain order, and compares
// lives with 1 only where a grain may end.
//
// Built with -mavx2 for this file alone and chosen at start-up only on a
// processor that has AVX2. No FMA: a fused multiply-add rounds once where the
// scalar read rounds twice, and every lane must give the scalar result bit for
// bit. What it shares with the AVX-512 kernel (NebulaGrainLanesAvx2Ops.h) and
// with the run of a voice's clouds (NebulaGrainLanesAvx2Frames.h) has internal
// linkage, so no AVX2 copy of it can stand in for a baseline copy elsewhere.

#include "engine/sources/NebulaGrainLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include "engine/sources/NebulaGrainLanesAvx2Frames.h"

namespace kvane::nebulalanes
{
namespace
{
// The lanes' sums in grain order, as the scalar loop adds them.
inline void sum (const float* toLeft, const float* toRight, int count, float& left, float& right) noexcept
{
    float l = 0.0f, r = 0.0f;
    for (int j = 0; j < count; ++j)
    {
        l += toLeft[j];
        r += toRight[j];
    }
    left = l;
    right = r;
}
} // namespace

void readGrainsAvx2 (NebulaCloud::Grain* grains, int count, const GrainRead& read, float& left, float& right) noexcept
{
    Avx2Lanes<8>::State q;
    if (! Avx2Lanes<8>::load (grains, count, q))
    {
        readGrainsScalar (grains, count, read, left, right);
        return;
    }
    const Tables t = tablesOf (read.tables, read.lastFrame);
    const Spot w = Avx2Lanes<8>::locate (q, t, read.position);
    alignas (32) float toLeft[8], toRight[8];
    contribute (sidesOf (q.grainPan, read.pan), w.u, readPair<8> (t, w), toLeft, toRight);
    Avx2Lanes<8>::step (q);
    Avx2Lanes<8>::store (q, grains, count);
    sum (toLeft, toRight, count, left, right);
}

int readGrainRunAvx2 (NebulaCloud::Grain* grains, int count, const GrainRun& run, int samples, float* left,
                      float* right) noexcept
{
    // The clouds' qualities give four, six or eight grains.
    switch (count)
    {
        case 4:  return readRun<Avx2Lanes<4>, 4> (grains, count, run, samples, left, right);
        case 6:  return readRun<Avx2Lanes<6>, 6> (grains, count, run, samples, left, right);
        case 8:  return readRun<Avx2Lanes<8>, 8> (grains, count, run, samples, left, right);
        default: return readRun<Avx2Lanes<8>> (grains, count, run, samples, left, right);
    }
}
} // namespace kvane::nebulalanes
#endif
