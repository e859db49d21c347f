#pragma once

#include <array>

namespace kvane::home
{
// What the VECTOR CORE card shows. The numbers are the order the views were
// added in, not their buttons' order on screen (viewOfButton).
enum class VectorView : int
{
    surface = 0, // the wavetable mesh, or one of its two live sub-views
    wave = 1,
    shape = 2,
    orbit = 3,
    scope = 4,
    vizer = 5
};

// The view buttons left to right: SURFACE, ORBIT, WAVE, SHAPE, SCOPE, VIZER.
inline constexpr std::array<VectorView, 6> viewOfButton { VectorView::surface, VectorView::orbit, VectorView::wave,
                                                          VectorView::shape,   VectorView::scope, VectorView::vizer };

// The views that draw the field of the four corners, where HALOS and PLASMA
// play; SCOPE and VIZER draw the output instead.
constexpr bool showsVectorField (VectorView view) noexcept
{
    return view == VectorView::surface || view == VectorView::wave || view == VectorView::shape || view == VectorView::orbit;
}
} // namespace kvane::home
