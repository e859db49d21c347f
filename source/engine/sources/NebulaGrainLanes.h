#pragma once

#include "engine/sources/NebulaCloud.h"
#include "engine/sources/UnisonLanes.h"

namespace kvane
{
class WavetableBank;
}

namespace kvane::nebulalanes
{
// The bank's table layout (WavetableBank): floats from one frame to the next
// and from one mip level to the next.
constexpr int frameFloats = 11 * 2049;
constexpr int levelFloats = 2049;

// What every grain of one cloud reads in one sample: the bank (for the scalar
// read) and its tables, and the cloud's frame position and pan.
struct GrainRead
{
    const WavetableBank* bank = nullptr;
    const float* tables = nullptr; // frame 0, level 0 of the bank
    int lastFrame = 0;             // the bank's frames less one
    float position = 0.0f;
    float pan = 0.0f;
};

// One sample of grains 0..count-1 (1 <= count <= 8) of a cloud that has its
// grains drawn and tuned (grains points at the cloud's maxGrains records): each grain's table read at its phase, mip level and
// frame, windowed and panned, summed in grain order into left and right (from
// 0, before the cloud's normaliser); then every grain's phase and life step
// on. The grains of one sample are independent, so the vector kernels take
// them side by side in lanes; each lane is the scalar arithmetic in the same
// order and precision, and the sums are taken grain by grain as the scalar
// loop takes them, so every kind gives the same bits.
using GrainKernel = void (*) (NebulaCloud::Grain* grains, int count, const GrainRead& read, float& left,
                              float& right) noexcept;

// The kernel of a kind, or nullptr when this build or CPU lacks it.
GrainKernel getGrainKernel (unisonlanes::KernelKind kind) noexcept;
// The kernel of the kind in use (unisonlanes::activeKernelKind, which tests
// may change).
GrainKernel activeGrainKernel() noexcept;

// A run of samples of one cloud: sample t reads at positions[t *
// positionStride] (a stride of 0 holds one position) and pan pans[t].
struct GrainRun
{
    const WavetableBank* bank = nullptr;
    const float* tables = nullptr; // as GrainRead's
    int lastFrame = 0;
    const float* positions = nullptr;
    int positionStride = 1;
    const float* pans = nullptr;
};

// Up to samples samples of grains 0..count-1, each as the GrainKernel of the
// same kind gives it, into left[t] and right[t]; stops before the first
// sample at which a grain's life has reached 1 (the cloud draws it again
// first) and returns the samples taken. The vector kernels keep the grains in
// their lanes from sample to sample, where a sample's kernel loads and stores
// them each time.
using GrainRunKernel = int (*) (NebulaCloud::Grain* grains, int count, const GrainRun& run, int samples, float* left,
                                float* right) noexcept;
GrainRunKernel activeGrainRunKernel() noexcept;
GrainRunKernel getGrainRunKernel (unisonlanes::KernelKind kind) noexcept;
int readGrainRunAvx2 (NebulaCloud::Grain* grains, int count, const GrainRun& run, int samples, float* left,
                      float* right) noexcept;
// The AVX2 kind's runs go eight grains to a register of doubles and two
// samples to a register of floats where the processor has AVX-512 F, VL, BW
// and DQ (the same bits as readGrainRunAvx2). The wide kernel
// is nullptr where the build or processor lacks it; useWideGrainRuns turns it
// on or off for the AVX2 kind (tests compare the two) and is false when asked
// for a kernel this processor lacks.
int readGrainRunAvx512 (NebulaCloud::Grain* grains, int count, const GrainRun& run, int samples, float* left,
                        float* right) noexcept;
GrainRunKernel getWideGrainRunKernel() noexcept;
bool useWideGrainRuns (bool on) noexcept;

// samples samples of a cloud, as that many calls of NebulaCloud::render with
// the run's positions and pans at one frequency: the same grains drawn at the
// same samples, the same bits.
void renderCloudRun (NebulaCloud& cloud, const WavetableBank& bank, double baseFrequency, const float* positions,
                     int positionStride, const float* pans, int samples, float* left, float* right) noexcept;

// One cloud's part of a voice's clouds over one run (renderCloudRuns): its
// bank and frequency, sample t's position at positions[t * positionStride]
// and pan at pans[t], samples out to left[t] and right[t].
struct CloudRun
{
    NebulaCloud* cloud = nullptr;
    const WavetableBank* bank = nullptr;
    double baseFrequency = 1.0;
    const float* positions = nullptr;
    int positionStride = 1;
    const float* pans = nullptr;
    float* left = nullptr;
    float* right = nullptr;
};
constexpr int maxCloudRuns = 4;

// samples samples of up to maxCloudRuns clouds, each as renderCloudRun gives
// it on its own: the same grains drawn at the same samples, the same bits.
// Where the AVX2 kind's runs are in use (through the AVX2 or the AVX-512
// kernel) and two to four clouds of six grains read banks
// of 2 to WavetableBank::maxFrames frames, their grains go side by side
// (readCloudRunsAvx2, or readCloudRunsAvx512 where the AVX-512 run is in use)
// over runs that stop where any of them draws a grain.
void renderCloudRuns (const CloudRun* runs, int count, int samples) noexcept;

// What readCloudRunsAvx2 takes: 2 to 4 clouds of six grains drawn and tuned,
// cloud c's grain records, its bank's tables and last frame (1 or more), its
// positions, pans and outputs as CloudRun's, and its normaliser. Only clouds
// 0..clouds-1 are read; the rest is left as it comes, as clearing it cost a
// voice's every run more than its short stretch of samples could spare.
struct CloudRuns
{
    int clouds = 0;
    NebulaCloud::Grain* grains[maxCloudRuns];
    const float* tables[maxCloudRuns];
    int lastFrame[maxCloudRuns];
    const float* positions[maxCloudRuns];
    int positionStride[maxCloudRuns];
    const float* pans[maxCloudRuns];
    float* left[maxCloudRuns];
    float* right[maxCloudRuns];
    float normaliser[maxCloudRuns];
};

// Up to samples samples of every cloud, each as readGrainRunAvx2 gives its
// cloud's, times the cloud's normaliser; stops before the first sample at which
// any cloud's grain has ended and returns the samples taken, 0 (nothing
// stepped) where a grain's state is beyond the lanes.
int readCloudRunsAvx2 (const CloudRuns& run, int samples) noexcept;
// The same on a processor with AVX-512 F, VL, BW and DQ (the kernel
// renderCloudRuns takes where the AVX-512 grain run is in use): three or four
// clouds with each register's phases and lives in one register of doubles,
// the same bits; two clouds in readCloudPairRunsAvx2's lanes, built for
// AVX-512 (32 registers).
int readCloudRunsAvx512 (const CloudRuns& run, int samples) noexcept;
// The same for two clouds (readCloudRunsAvx2 hands them on): cloud 1's last
// four grains take a run's two samples in one register.
int readCloudPairRunsAvx2 (const CloudRuns& run, int samples) noexcept;

// The reference: ui::sampleTableLinear for each grain. Takes any grain state
// and a bank without frames.
void readGrainsScalar (NebulaCloud::Grain* grains, int count, const GrainRead& read, float& left, float& right) noexcept;
// Four and eight lanes. They want a bank of 1 to WavetableBank::maxFrames
// frames (the caller's check) and grains as the cloud keeps them (phases and
// phase increments in [0, 1), mip levels of the bank: their own check, which
// hands anything else to readGrainsScalar).
void readGrainsSse2 (NebulaCloud::Grain* grains, int count, const GrainRead& read, float& left, float& right) noexcept;
void readGrainsAvx2 (NebulaCloud::Grain* grains, int count, const GrainRead& read, float& left, float& right) noexcept;
} // namespace kvane::nebulalanes
