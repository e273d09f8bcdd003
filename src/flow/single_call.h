#pragma once

// The dialogue of one call: asks for a phone number and says whether it is
// a mobile or a landline number, asks for the start and end time of a call
// and prints its billed minutes.
namespace flow {

void CheckSingleCall() noexcept;

}  // namespace flow
