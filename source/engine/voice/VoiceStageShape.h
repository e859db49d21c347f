#pragma once

// The filter loops are built once per stage shape (low-pass only or not, one
// stage or two) so that the per-sample code has no branches on it. This turns a
// kind's shape into the compile-time flags that pick the built loop: body is
// called with std::bool_constant<lowPassOnly> and std::bool_constant<twoStages>.
//
// Included only by the files built for AVX2 or wider; internal linkage, since
// those files are built for different instruction sets.

#include "engine/voice/VoiceGroupFilter.h"

#include <type_traits>

namespace kvane::voicegroupfilter
{
namespace
{
template <typename Body>
void withStageShape (const Kind& kind, Body&& body) noexcept
{
    using yes = std::true_type;
    using no = std::false_type;
    if (kind.lowPassOnly)
    {
        if (kind.twoStages)
            body (yes {}, yes {});
        else
            body (yes {}, no {});
    }
    else if (kind.twoStages)
        body (no {}, yes {});
    else
        body (no {}, no {});
}
} // namespace
} // namespace kvane::voicegroupfilter
