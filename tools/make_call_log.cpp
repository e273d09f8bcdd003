// Writes a call log of N valid records to standard output, the same log for
// the same N and seed: CR LF line ends, times over the whole day, mixed
// mobile and landline numbers.
//
//   make_call_log N [SEED] > hivasok.txt
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A small, fixed generator, so logs are the same on every machine.
struct SplitMix {
  std::uint64_t State;
  std::uint64_t Next() {
    std::uint64_t z = (State += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  unsigned Below(unsigned n) { return static_cast<unsigned>(Next() % n); }
};

constexpr const char* Prefixes[] = {"39", "41", "71", "06", "01", "20", "30", "70"};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s RECORDS [SEED]\n", argv[0]);
    return 2;
  }
  const unsigned long records = std::strtoul(argv[1], nullptr, 10);
  SplitMix random{argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1};
  std::string out;
  out.reserve(1 << 20);
  for (unsigned long i = 0; i < records; ++i) {
    const unsigned start = random.Below(86400);
    const unsigned length = random.Below(8) == 0 ? random.Below(86400) : random.Below(1800);
    const unsigned finish = (start + length) % 86400;
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%u %u %u %u %u %u\r\n%s%08u\r\n", start / 3600,
                                start / 60 % 60, start % 60, finish / 3600, finish / 60 % 60,
                                finish % 60, Prefixes[random.Below(8)], random.Below(100000000));
    out.append(line, static_cast<std::size_t>(n));
    if (out.size() > (1 << 20) - 64) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
