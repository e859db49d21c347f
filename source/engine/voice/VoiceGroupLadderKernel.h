#pragma once

// The ladder and OTA blocks' loop for one vector width, included only by the
// files built for that width (VoiceGroupLadder.cpp for SSE2,
// VoiceGroupFilterAvx2.cpp, VoiceGroupFilterAvx512.cpp). Everything here has
// internal linkage, so no code built for a wider instruction set can stand in
// for a baseline function at link time.
//
// The arithmetic is VoiceFilter::process with its drive, processLadder or
// processOta and the Bypass crossfade, operation for operation on every lane;
// a traits type T gives the vector operations (T::floats lanes a register).

#include "engine/voice/VoiceGroupLadder.h"
#include "engine/voice/VoiceGroupDrive.h"

namespace kvane::voicegroupfilter
{
namespace
{
template <class T>
struct LadderLoop
{
    using V = typename T::V;
    using M = typename T::M;
    static constexpr int floats = T::floats;
    static constexpr int maxLanes = LadderBlocks::maxLanes;
    // Samples whose inputs are gathered, and outputs scattered, in one pass
    // (the lanes' pointers walked one lane at a time).
    static constexpr int chunk = 32;

    static V set (float x) noexcept { return T::set (x); }
    static M maskAt (const std::uint32_t* bits) noexcept { return T::toMask (T::load (reinterpret_cast<const float*> (bits))); }

    // One pole's step: s + g * (in - out), flushed.
    static V pole (V s, V g, V in, V out) noexcept { return T::flushToZero (T::add (s, T::mul (g, T::sub (in, out)))); }

    template <bool ota, int style, int registers>
    static void runWith (LadderBlocks& b, int count) noexcept
    {
        constexpr int lanes = registers * floats;
        V s[7][registers];
        V g[registers], feedback[registers], gain[registers], root[registers];
        V dry[registers], target[registers], coefficient[registers];
        M lastPole[registers], middlePole[registers], highPass[registers], bandPass[registers];
        for (int r = 0; r < registers; ++r)
        {
            const int at = r * floats;
            for (int k = 0; k < (ota ? 2 : 7); ++k)
                s[k][r] = T::load (b.state[k] + at);
            g[r] = T::load (b.g + at);
            feedback[r] = T::load (b.feedback + at);
            gain[r] = T::load (b.gain + at);
            root[r] = T::load (b.root + at);
            dry[r] = T::load (b.dry + at);
            target[r] = T::load (b.dryTarget + at);
            coefficient[r] = T::load (b.dryCoefficient + at);
            lastPole[r] = maskAt (b.lastPole + at);
            middlePole[r] = maskAt (b.middlePole + at);
            highPass[r] = maskAt (b.highPass + at);
            bandPass[r] = maskAt (b.bandPass + at);
        }

        // A chunk's inputs, their flush and drive come first, and the
        // crossfade and outputs last, in loops of their own: none of it waits
        // on the poles, whose chain then runs with nothing in its way.
        alignas (64) float io[chunk][maxLanes];
        V xs[chunk][registers], ds[chunk][registers];
        const int used = b.lanes;
        for (int i = 0; i < chunk; ++i)
            for (int lane = used; lane < lanes; ++lane)
                io[i][lane] = 0.0f;

        for (int begin = 0; begin < count; begin += chunk)
        {
            const int n = count - begin < chunk ? count - begin : chunk;
            for (int lane = 0; lane < used; ++lane)
            {
                const float* p = b.in[lane] + (long) begin * b.inStride[lane];
                const long stride = b.inStride[lane];
                for (int i = 0; i < n; ++i)
                    io[i][lane] = p[i * stride];
            }
            for (int i = 0; i < n; ++i)
                for (int r = 0; r < registers; ++r)
                {
                    const V x = T::flushToZero (T::load (io[i] + r * floats));
                    xs[i][r] = x;
                    ds[i][r] = driveLanes<T, style, false> (x, gain[r], root[r]);
                }

            // The poles, in the order processLadder / processOta takes them.
            // The guard there (a pole at +0 takes tanh 0) gives what tanh
            // gives: a flushed pole is never -0.
            for (int i = 0; i < n; ++i)
                for (int r = 0; r < registers; ++r)
                {
                    const V d = ds[i][r];
                    V f;
                    if constexpr (ota)
                    {
                        s[0][r] = pole (s[0][r], g[r], tanhLanes<T> (T::sub (d, T::mul (feedback[r], s[1][r]))), s[0][r]);
                        s[1][r] = pole (s[1][r], g[r], tanhLanes<T> (T::mul (set (1.15f), s[0][r])), s[1][r]);
                        f = T::select (bandPass[r], T::sub (s[0][r], s[1][r]), d);
                        f = T::select (highPass[r], T::sub (d, s[1][r]), f);
                        f = T::select (middlePole[r], s[0][r], f);
                        f = T::select (lastPole[r], s[1][r], f);
                    }
                    else
                    {
                        const V u = tanhLanes<T> (T::sub (d, T::mul (feedback[r], s[3][r])));
                        const V t4 = tanhLanes<T> (s[3][r]);
                        s[0][r] = pole (s[0][r], g[r], u, s[4][r]);
                        s[4][r] = tanhLanes<T> (s[0][r]);
                        s[1][r] = pole (s[1][r], g[r], s[4][r], s[5][r]);
                        s[5][r] = tanhLanes<T> (s[1][r]);
                        s[2][r] = pole (s[2][r], g[r], s[5][r], s[6][r]);
                        s[6][r] = tanhLanes<T> (s[2][r]);
                        s[3][r] = pole (s[3][r], g[r], s[6][r], t4);
                        f = T::select (bandPass[r], T::sub (s[1][r], s[3][r]), d);
                        f = T::select (highPass[r], T::sub (d, s[3][r]), f);
                        f = T::select (middlePole[r], s[1][r], f);
                        f = T::select (lastPole[r], s[3][r], f);
                    }
                    ds[i][r] = f;
                }

            // The Bypass crossfade: a moving dry amount steps on and blends;
            // one standing at 0 passes the filtered value; otherwise the blend.
            for (int i = 0; i < n; ++i)
                for (int r = 0; r < registers; ++r)
                {
                    const V f = ds[i][r], x = xs[i][r];
                    const M moving = T::maskNot (T::equal (dry[r], target[r]));
                    const V stepped = T::add (target[r], T::mul (T::sub (dry[r], target[r]), coefficient[r]));
                    const V held = T::flushToZero (T::min (T::max (stepped, T::zero()), set (1.0f)));
                    dry[r] = T::select (moving, held, dry[r]);
                    const V blend = T::add (T::mul (T::sub (set (1.0f), dry[r]), f), T::mul (dry[r], x));
                    const M plain = T::maskAnd (T::maskNot (moving), T::equal (dry[r], T::zero()));
                    T::store (io[i] + r * floats, T::flushToZero (T::select (plain, f, blend)));
                }
            for (int lane = 0; lane < used; ++lane)
            {
                float* p = b.out[lane] + (long) begin * b.outStride[lane];
                const long stride = b.outStride[lane];
                for (int i = 0; i < n; ++i)
                    p[i * stride] = io[i][lane];
            }
        }

        for (int r = 0; r < registers; ++r)
        {
            const int at = r * floats;
            for (int k = 0; k < (ota ? 2 : 7); ++k)
                T::store (b.state[k] + at, s[k][r]);
            T::store (b.dry + at, dry[r]);
        }
    }

    template <bool ota, int registers>
    static void withStyle (LadderBlocks& b, int count) noexcept
    {
        switch (b.style)
        {
            case 0:  runWith<ota, 0, registers> (b, count); break;
            case 1:  runWith<ota, 1, registers> (b, count); break;
            case 2:  runWith<ota, 2, registers> (b, count); break;
            case 3:  runWith<ota, 3, registers> (b, count); break;
            default: runWith<ota, 4, registers> (b, count); break;
        }
    }

    // As many registers as the lanes fill, up to maxLanes.
    static void run (LadderBlocks& b, int count) noexcept
    {
        const bool ota = b.ota != 0;
        const int registers = (b.lanes + floats - 1) / floats;
        if constexpr (floats * 4 <= maxLanes)
            if (registers > 2)
            {
                ota ? withStyle<true, 4> (b, count) : withStyle<false, 4> (b, count);
                return;
            }
        if constexpr (floats * 2 <= maxLanes)
            if (registers > 1)
            {
                ota ? withStyle<true, 2> (b, count) : withStyle<false, 2> (b, count);
                return;
            }
        ota ? withStyle<true, 1> (b, count) : withStyle<false, 1> (b, count);
    }
};
} // namespace
} // namespace kvane::voicegroupfilter
