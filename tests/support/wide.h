/*
 * Gives the models one name, Wide, for 128-bit unsigned arithmetic on either kind of compiler. The
 * class builds its larger operations from its smaller ones: products from shifts and sums,
 * quotients from shifts, comparisons and differences. Its sums, differences and products wrap
 * modulo 2^128, as the built-in type's do.
 */
#pragma once

#include <cstdint>

// An unsigned 128-bit integer for the test models: the compiler's own where
// it has one, else two 64-bit halves (32-bit machines). Only what the models
// use: shifts, masks, sums, products and quotients, comparisons.
namespace exact {

#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 Wide;
#else
class Wide {
 public:
  constexpr Wide(std::uint64_t low = 0) noexcept : high_(0), low_(low) {}  // NOLINT: as an integer
  constexpr explicit operator std::uint64_t() const noexcept { return low_; }

  friend constexpr bool operator==(Wide a, Wide b) noexcept {
    return a.high_ == b.high_ && a.low_ == b.low_;
  }
  friend constexpr bool operator<(Wide a, Wide b) noexcept {
    return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
  }
  friend constexpr bool operator>=(Wide a, Wide b) noexcept { return !(a < b); }
  // Zero needs its own return, since low_ >> 64 would be undefined. From 64 on only the low half
  // counts: n = 68 puts low_ << 4 in the high half.
  friend constexpr Wide operator<<(Wide a, int n) noexcept {
    if (n == 0) return a;
    if (n >= 128) return Wide(0);
    if (n >= 64) return Wide(a.low_ << (n - 64), 0);
    return Wide(a.high_ << n | a.low_ >> (64 - n), a.low_ << n);
  }
  friend constexpr Wide operator>>(Wide a, int n) noexcept {
    if (n == 0) return a;
    if (n >= 128) return Wide(0);
    if (n >= 64) return Wide(0, a.high_ >> (n - 64));
    return Wide(a.high_ >> n, a.low_ >> n | a.high_ << (64 - n));
  }
  friend constexpr Wide operator&(Wide a, Wide b) noexcept {
    return Wide(a.high_ & b.high_, a.low_ & b.low_);
  }
  friend constexpr Wide operator+(Wide a, Wide b) noexcept {
    // An unsigned sum has wrapped exactly when it is below an operand, and that is the carry: all
    // ones plus 1 gives 0.
    const std::uint64_t low = a.low_ + b.low_;
    return Wide(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
  }
  friend constexpr Wide operator-(Wide a, Wide b) noexcept {
    return Wide(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
  }
  friend constexpr Wide operator*(Wide a, Wide b) noexcept {
    // Shift and add: slow and plain, as a model should be.
    Wide product;
    for (int bit = 0; bit < 128; ++bit) {
      if (((b >> bit) & Wide(1)) != Wide(0)) product = product + (a << bit);
    }
    return product;
  }
  friend constexpr Wide operator/(Wide a, Wide b) noexcept {
    Wide quotient;
    Wide rest;
    // Long division in binary, with rest as the running remainder. For 7 / 2, rest goes 1, 3, 3
    // over the last three bits, and 2 is taken off twice, which sets bits 1 and 0: quotient 3.
    for (int bit = 127; bit >= 0; --bit) {
      rest = rest << 1 | ((a >> bit) & Wide(1));
      if (rest >= b) {
        rest = rest - b;
        quotient = quotient | (Wide(1) << bit);
      }
    }
    return quotient;
  }
  friend constexpr Wide operator|(Wide a, Wide b) noexcept {
    return Wide(a.high_ | b.high_, a.low_ | b.low_);
  }
  constexpr Wide& operator>>=(int n) noexcept { return *this = *this >> n; }
  constexpr Wide& operator*=(Wide b) noexcept { return *this = *this * b; }
  constexpr Wide& operator++() noexcept { return *this = *this + Wide(1); }

 private:
  // Takes the high half first, whereas the one-argument constructor sets the low half.
  constexpr Wide(std::uint64_t high, std::uint64_t low) noexcept : high_(high), low_(low) {}
  std::uint64_t high_;
  std::uint64_t low_;
};
#endif

}  // namespace exact
