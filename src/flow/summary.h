#pragma once

#include "billing/call_figures.h"

// The five lines of the summary over the call table.
namespace flow {

void PrintSummary() noexcept;

// A charge that went beyond the six-byte range is the failure stop with
// error 205 at the site of the operation that overflowed; without an
// overflow nothing happens.
void StopOnChargeOverflow(billing::ChargeOverflow overflow) noexcept;

}  // namespace flow
