#pragma once

#include "params/EffectRows.h"

namespace kvane
{
class ParameterLayoutBuilder;
}

namespace kvane::params
{
/** The settings of the extended kinds 14-29 for the slots first..last, slot by slot,
    read from the extended effect descriptor table: per kind its Mode, P1..P<count>,
    Sync and Division. */
void addExtendedKindParameters (ParameterLayoutBuilder& builder, int firstSlot, int lastSlot);
} // namespace kvane::params
