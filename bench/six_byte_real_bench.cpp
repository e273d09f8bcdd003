// Nanoseconds per six-byte operation, on operands that change every step so
// that nothing folds away.
#include <benchmark/benchmark.h>

#include <array>
#include <random>

#include "textio/fixed_text.h"
#include "textio/six_byte_real.h"

namespace {

std::array<textio::SixByteReal, 1024> MakeOperands() {
  std::array<textio::SixByteReal, 1024> values{};
  // The fixed seed gives the same operands in each run, so timings compare like with like.
  std::mt19937 random(1);
  for (auto& v : values) {
    for (auto& byte : v.Bytes) byte = static_cast<std::uint8_t>(random());
    // The first byte is the exponent: 100 to 159 keeps it off 0, which means zero, and keeps
    // products in range, at most about 159 + 159 - 128 = 190.
    v.Bytes[0] = static_cast<std::uint8_t>(100 + random() % 60);
  }
  return values;
}

const auto Operands = MakeOperands();

void BM_RealMultiply(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    // The index wraps, so at i = 1020 the partner is operand 3.
    benchmark::DoNotOptimize(textio::RealMultiply(Operands[i % 1024], Operands[(i + 7) % 1024]));
    ++i;
  }
}

void BM_RealAdd(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    // Exponents differ by up to 59; from 41 on, the smaller operand leaves the larger unchanged.
    benchmark::DoNotOptimize(textio::RealAdd(Operands[i % 1024], Operands[(i + 7) % 1024]));
    ++i;
  }
}

void BM_RealFromInteger(benchmark::State& state) {
  std::int32_t n = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(textio::RealFromInteger(n));
    n = n * 1103515245 + 12345;
  }
}

void BM_FixedText(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    // Magnitudes run from 2^-29 to just under 2^31, so up to ten digits precede the point.
    benchmark::DoNotOptimize(textio::FixedText(Operands[i % 1024], 2));
    ++i;
  }
}

}  // namespace

BENCHMARK(BM_RealMultiply);
BENCHMARK(BM_RealAdd);
BENCHMARK(BM_RealFromInteger);
BENCHMARK(BM_FixedText);
BENCHMARK_MAIN();
