#pragma once

#include "editor/home/drawing/VectorSurfaceMesh.h"

// When the VECTOR CORE surface picture is drawn again, and how much of one
// tick drawing it may take. A picture costs far more than a tick at visual
// quality 4, so a picture that only follows a moving value (the level pulse,
// a modulated position, the sculpt weights of a playing voice) is drawn a few
// steps per tick into a second picture and shown when whole; what the picture
// shows as a sound (size, style, mist, tables, positions set, sculpt, theme)
// is drawn again at once, in the frame that shows it.
namespace kvane::home
{
enum class SurfaceRender
{
    keep,   // the picture shows what it should; a picture under way is dropped
    now,    // draw the whole picture in this frame
    begin,  // start a new picture drawn in parts over the coming ticks
    resume  // go on with the picture under way
};

struct SurfaceRenderState
{
    bool havePicture = false;
    bool dirty = false;       // marked stale (theme, shape edited)
    bool shownBefore = false; // the previous frame of the card showed the surface
    bool drawing = false;     // a picture is under way
    SurfaceChange change = SurfaceChange::none; // the shown picture's inputs against the current ones
    int visualQuality = 2;
    double nowMs = 0.0, lastRenderMs = 0.0; // lastRenderMs: when the shown picture was finished
};

// A content change, a stale or missing picture, or any change while the
// surface was not shown (a view switched to it) draw the picture now. A change
// of a moving value alone never does: it resumes the picture under way, or
// begins one once the quality's least time between pictures has passed.
SurfaceRender decideSurfaceRender (const SurfaceRenderState&) noexcept;

// How long one tick may draw a picture in parts: what is left of the tick
// (refreshIntervalMs) after the page's own recent paint, within 1 ms and
// half the tick, so the tick keeps its time on average and the rest of the
// page keeps answering.
double surfaceStepBudgetMs (int visualQuality, double recentPaintMs) noexcept;

// What pictures of moving values may take of the message thread on average:
// a small share of its time, so a sound whose modulation never rests leaves
// the thread to the sound and to the user. The share is paid out as credit
// the ticks spend (a tick draws only with credit left, and what a piece took
// beyond it is paid back by the ticks after); unspent credit is kept for at
// most two ticks' worth, so a still moment saves nothing up for a burst.
// 3 %: at visual quality 2 a picture under a modulation that never rests
// comes about once a second, and the whole page stays well inside its share.
constexpr double movingSurfaceShare = 0.03;
double topUpSurfaceCredit (double creditMs, double elapsedMs, int visualQuality) noexcept;

// The recent paint time kept for the budget: a new measurement raises it at
// once, and it falls back slowly, so one quick frame does not give the next
// tick room the page will need.
double followPaintCost (double recentMs, double measuredMs) noexcept;
} // namespace kvane::home
