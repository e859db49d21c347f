#pragma once

#include "platform/FaultSignals.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace kvane::services::diagnostics
{
// Exception codes the report names; a fault signal is mapped onto them so a
// report reads the same whichever platform wrote it.
namespace exceptionCodes
{
constexpr std::uint32_t accessViolation = 0xC0000005u;
constexpr std::uint32_t inPageError = 0xC0000006u;
constexpr std::uint32_t illegalInstruction = 0xC000001Du;
constexpr std::uint32_t integerDivideByZero = 0xC0000094u;
constexpr std::uint32_t stackOverflow = 0xC00000FDu;
} // namespace exceptionCodes

constexpr int maxReportBytes = 512;
constexpr int maxReportsPerRun = 16;

// Writes value as exactly 16 lower-case hex digits at buffer[pos], as far as
// capacity allows; pos advances by the digits written.
void appendHex64 (char* buffer, std::size_t& pos, std::size_t capacity, std::uint64_t value) noexcept;

// Builds the report text into buffer (no terminating zero); returns its length.
std::size_t buildNativeExceptionReport (char (&buffer)[maxReportBytes], std::uint32_t code,
                                        std::uint64_t moduleOffset, std::uint64_t threadId) noexcept;

// The code a fault maps to; 0 for faults that are not reported.
std::uint32_t exceptionCodeForFault (const platform::FaultInfo& fault) noexcept;

// The process-wide report writer. One service at a time owns it: a newer
// registration replaces an older one, and only the owner's unregistration
// switches reporting off.
namespace nativeExceptionReport
{
// Resets the report count, finds this module's range, creates crashFile
// (never reusing an existing one) and installs the fault handlers. Returns the
// open descriptor, or -1 when the file could not be created (no handler then).
int registerFor (const void* owner, const juce::File& crashFile);

// Removes the handlers when owner still owns them, then closes fd unless a
// report is being written at that moment.
void unregisterFor (const void* owner, int fd);

// The handler body: writes one report when the fault lies in this module and
// its code is reported, at most maxReportsPerRun times.
void handleFault (const platform::FaultInfo& fault) noexcept;

// Number of reports begun since the last registration.
int reportsBegun() noexcept;

// This module's range as found at registration.
bool moduleRange (std::uintptr_t& start, std::uintptr_t& end) noexcept;
} // namespace nativeExceptionReport
} // namespace kvane::services::diagnostics
