// How fast the launch copy is made: the one-pass rewrite on a small
// configuration and on a 64 MiB one fed in the launch's 64 KiB reads, single-
// byte and UTF-16, and the tests' whole-text rewrite beside it. In memory, without the file system.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "base/text.h"
#include "launch/rewrite.h"
#include "platform/system_text.h"
#include "rewrite_reference.h"

namespace {

constexpr size_t kReadSize = 64 * 1024;
constexpr size_t kLargeSize = 64 * 1024 * 1024;
const std::string kClientDir = "/opt/axapta/Navision/Axapta Client/";

// A configuration as administrators write them: short switches, a few of
// them with the placeholder, CR LF endings.
const std::string kSmall =
    "-aos=PROD@aos01:2712\r\n"
    "-company=DAT\r\n"
    "-bindir=%programfiles%\\Navision\\Axapta Client\\Bin\r\n"
    "-directory=%ProgramFiles%\\Navision\\Axapta Client\r\n"
    "-log=%PROGRAMFILES%\\NAVISION\\AXAPTA CLIENT\\Log\\client.log\r\n"
    "-startupmsg=Welcome\r\n"
    "-internet=http://intranet.example/axapta/\r\n"
    "-language=da\r\n"
    "-serverpreload=1\r\n"
    "-hint=%programfiles%\\Navision\\Axapta Client\\Share\\Hints\r\n"
    "-createdsn=0\r\n"
    "-dbcli=OCI\r\n"
    "-dbserver=db01.example\r\n"
    "-database=AXPROD\r\n"
    "-user=\r\n"
    "-query=0\r\n"
    "-local=%programfiles%\\Navision\\Axapta Client\\Appl\\Standard\r\n"
    "-broadcast=255.255.255.255\r\n"
    "-port=2712\r\n"
    "-windowcaption=Axapta Production\r\n";

std::string Repeated(const std::string& text, size_t size) {
  std::string result;
  result.reserve(size + text.size());
  while (result.size() < size) result += text;
  return result;
}

const std::string& Large(const std::string& unit) {
  static std::string large;
  large = Repeated(unit, kLargeSize);
  return large;
}

// The copy is counted, not kept: the launch writes each piece to the file.
void Rewrite(benchmark::State& state, const std::string& input, size_t piece,
             TextEncoding encoding = TextEncoding::kSingleByte) {
  const std::string client_dir = InEncoding(encoding, kClientDir);
  const unsigned char* upper =
      encoding == TextEncoding::kSingleByte ? AnsiUpperCaseTable() : AsciiUpperCaseTable();
  size_t copied = 0;
  for (auto _ : state) {
    ConfigurationRewriter rewriter(encoding, client_dir, upper,
                                   [&copied](std::string_view out) { copied += out.size(); });
    for (size_t at = 0; at < input.size(); at += piece) {
      rewriter.Feed(std::string_view(input).substr(at, piece));
    }
    rewriter.Finish();
    benchmark::DoNotOptimize(copied);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

void BM_OnePass_Small(benchmark::State& state) { Rewrite(state, kSmall, kReadSize); }

void BM_OnePass_64MiB(benchmark::State& state) { Rewrite(state, Large(kSmall), kReadSize); }

// The hard cases: a line ending every few bytes, and the placeholder over and
// over.
void BM_OnePass_64MiB_ShortLfLines(benchmark::State& state) {
  Rewrite(state, Large("a=1\nb\n\n"), kReadSize);
}

void BM_OnePass_64MiB_OnlyPlaceholders(benchmark::State& state) {
  Rewrite(state, Large(std::string(kPlaceholder)), kReadSize);
}

// Odd files: a placeholder that fails at its last letter, over and over, and
// nothing but '%', each one the start of a placeholder that is not there.
void BM_OnePass_64MiB_NearMisses(benchmark::State& state) {
  Rewrite(state, Large(std::string(kPlaceholder.substr(0, kPlaceholder.size() - 1))), kReadSize);
}

void BM_OnePass_64MiB_OnlyPercentSigns(benchmark::State& state) {
  Rewrite(state, Large("%"), kReadSize);
}

// The same files saved as UTF-16, 64 MiB of it: half as many characters, a
// unit at a time. Per byte, the launch must go at least half as fast as on
// single-byte text.
const std::string& LargeUtf16(TextEncoding encoding, const std::string& unit) {
  static std::string large;
  large = std::string(ByteOrderMark(encoding)) + Repeated(InEncoding(encoding, unit), kLargeSize);
  return large;
}

void BM_OnePass_64MiB_Utf16Le(benchmark::State& state) {
  const TextEncoding encoding = TextEncoding::kUtf16Le;
  Rewrite(state, LargeUtf16(encoding, kSmall), kReadSize, encoding);
}

void BM_OnePass_64MiB_Utf16Be(benchmark::State& state) {
  const TextEncoding encoding = TextEncoding::kUtf16Be;
  Rewrite(state, LargeUtf16(encoding, kSmall), kReadSize, encoding);
}

void BM_OnePass_64MiB_Utf16Le_ShortLfLines(benchmark::State& state) {
  const TextEncoding encoding = TextEncoding::kUtf16Le;
  Rewrite(state, LargeUtf16(encoding, "a=1\nb\n\n"), kReadSize, encoding);
}

void BM_OnePass_64MiB_Utf16Le_OnlyPercentSigns(benchmark::State& state) {
  const TextEncoding encoding = TextEncoding::kUtf16Le;
  Rewrite(state, LargeUtf16(encoding, "%"), kReadSize, encoding);
}

void BM_WholeText_64MiB(benchmark::State& state) {
  const std::string& input = Large(kSmall);
  for (auto _ : state) {
    benchmark::DoNotOptimize(RewriteConfiguration(input, kClientDir, AnsiUpperCaseTable()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

}  // namespace

BENCHMARK(BM_OnePass_Small);
BENCHMARK(BM_OnePass_64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePass_64MiB_ShortLfLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePass_64MiB_OnlyPlaceholders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePass_64MiB_NearMisses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePass_64MiB_OnlyPercentSigns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePass_64MiB_Utf16Le)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePass_64MiB_Utf16Be)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePass_64MiB_Utf16Le_ShortLfLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePass_64MiB_Utf16Le_OnlyPercentSigns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeText_64MiB)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
