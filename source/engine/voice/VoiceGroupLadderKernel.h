#pragma once

// The ladder and OTA blocks' loop for one vector width, included only by the
// files built for that width (VoiceGroupLadder.cpp for SSE2,
// VoiceGroupFilterAvx2.cpp, VoiceGroupFilterAvx512.cpp). Everything here has
// internal linkage, so no code built for a wider instruction set can stand in
// for a baseline function at link time.
//
// The arithmetic is VoiceFilter::process with its drive, processLadder,
// processOta or the clean state-variable model's sections
// (StateVariableFilter::process) and the Bypass crossfade, operation for
// operation on every lane; a traits type T gives the vector operations
// (T::floats lanes a register).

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

    // The models a run's blocks share.
    enum Model
    {
        ladder,
        ota,
        oneSection, // the clean state-variable model, one section
        twoSections // and two in a row
    };

    static constexpr int rowsOf (int model) noexcept
    {
        return model == ladder ? 7 : (model == twoSections ? 4 : 2);
    }

    // One state-variable section's step on its flushed input xs, as
    // StateVariableFilter::process takes it, with its response chosen by the
    // masks: band = a1 s1 + a2 (x - s2), low = s2 + a2 s1 + a3 (x - s2).
#if defined(__GNUC__) || defined(__clang__)
    [[gnu::always_inline]]
#endif
    static V section (V xs, V& s1, V& s2, V a1, V a2, V a3, V k, M low, M high, M band, M notch, M peak) noexcept
    {
        const V bandOut = T::add (T::mul (a1, s1), T::mul (a2, T::sub (xs, s2)));
        const V lowOut = T::add (T::add (s2, T::mul (a2, s1)), T::mul (a3, T::sub (xs, s2)));
        s1 = T::flushToZero (T::sub (T::mul (set (2.0f), bandOut), s1));
        s2 = T::flushToZero (T::sub (T::mul (set (2.0f), lowOut), s2));
        const V notchOut = T::sub (xs, T::mul (k, bandOut));
        const V highOut = T::sub (notchOut, lowOut);
        const V peakOut = T::add (xs, T::mul (T::mul (set (0.5f), T::sub (set (2.0f), k)), bandOut));
        V y = T::select (peak, peakOut, xs);
        y = T::select (notch, notchOut, y);
        y = T::select (band, bandOut, y);
        y = T::select (high, highOut, y);
        y = T::select (low, lowOut, y);
        return T::flushToZero (y);
    }

    template <int model, int style, int registers>
    static void runWith (LadderBlocks& b, int count) noexcept
    {
        constexpr int lanes = registers * floats;
        constexpr int rows = rowsOf (model);
        constexpr bool sections = model == oneSection || model == twoSections;
        constexpr int sectionRows = model == twoSections ? 2 : 1;
        V s[7][registers];
        V g[registers], feedback[registers], gain[registers], root[registers];
        V dry[registers], target[registers], coefficient[registers];
        M lastPole[registers], middlePole[registers], highPass[registers], bandPass[registers];
        V a1[2][registers], a2[2][registers], a3[2][registers], k[2][registers];
        M sLow[registers], sHigh[registers], sBand[registers], sNotch[registers], sPeak[registers];
        for (int r = 0; r < registers; ++r)
        {
            const int at = r * floats;
            for (int row = 0; row < rows; ++row)
                s[row][r] = T::load (b.state[row] + at);
            gain[r] = T::load (b.gain + at);
            root[r] = T::load (b.root + at);
            dry[r] = T::load (b.dry + at);
            target[r] = T::load (b.dryTarget + at);
            coefficient[r] = T::load (b.dryCoefficient + at);
            if constexpr (sections)
            {
                for (int row = 0; row < sectionRows; ++row)
                {
                    a1[row][r] = T::load (b.a1[row] + at);
                    a2[row][r] = T::load (b.a2[row] + at);
                    a3[row][r] = T::load (b.a3[row] + at);
                    k[row][r] = T::load (b.k[row] + at);
                }
                sLow[r] = maskAt (b.sectionLow + at);
                sHigh[r] = maskAt (b.sectionHigh + at);
                sBand[r] = maskAt (b.sectionBand + at);
                sNotch[r] = maskAt (b.sectionNotch + at);
                sPeak[r] = maskAt (b.sectionPeak + at);
            }
            else
            {
                g[r] = T::load (b.g + at);
                feedback[r] = T::load (b.feedback + at);
                lastPole[r] = maskAt (b.lastPole + at);
                middlePole[r] = maskAt (b.middlePole + at);
                highPass[r] = maskAt (b.highPass + at);
                bandPass[r] = maskAt (b.bandPass + at);
            }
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
                    if constexpr (sections)
                    {
                        // Each section flushes its input; the second's is
                        // the first's flushed output.
                        f = section (T::flushToZero (d), s[0][r], s[1][r], a1[0][r], a2[0][r], a3[0][r], k[0][r], sLow[r],
                                     sHigh[r], sBand[r], sNotch[r], sPeak[r]);
                        if constexpr (model == twoSections)
                            f = section (f, s[2][r], s[3][r], a1[1][r], a2[1][r], a3[1][r], k[1][r], sLow[r], sHigh[r],
                                         sBand[r], sNotch[r], sPeak[r]);
                    }
                    else if constexpr (model == ota)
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
            for (int row = 0; row < rows; ++row)
                T::store (b.state[row] + at, s[row][r]);
            T::store (b.dry + at, dry[r]);
        }
    }

    template <int model, int registers>
    static void withStyle (LadderBlocks& b, int count) noexcept
    {
        switch (b.style)
        {
            case 0:  runWith<model, 0, registers> (b, count); break;
            case 1:  runWith<model, 1, registers> (b, count); break;
            case 2:  runWith<model, 2, registers> (b, count); break;
            case 3:  runWith<model, 3, registers> (b, count); break;
            default: runWith<model, 4, registers> (b, count); break;
        }
    }

    template <int registers>
    static void withModel (LadderBlocks& b, int count) noexcept
    {
        if (b.sections == 2)
            withStyle<twoSections, registers> (b, count);
        else if (b.sections != 0)
            withStyle<oneSection, registers> (b, count);
        else if (b.ota != 0)
            withStyle<ota, registers> (b, count);
        else
            withStyle<ladder, registers> (b, count);
    }

    // As many registers as the lanes fill, up to maxLanes.
    static void run (LadderBlocks& b, int count) noexcept
    {
        const int registers = (b.lanes + floats - 1) / floats;
        if constexpr (floats * 4 <= maxLanes)
            if (registers > 2)
            {
                withModel<4> (b, count);
                return;
            }
        if constexpr (floats * 2 <= maxLanes)
            if (registers > 1)
            {
                withModel<2> (b, count);
                return;
            }
        withModel<1> (b, count);
    }
};
} // namespace
} // namespace kvane::voicegroupfilter
