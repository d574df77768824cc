// How fast the native registry store is read and written when it is large: a
// store of 160,000 keys shaped like an export of a real HKEY_CLASSES_ROOT
// (about 18 MB), made at the start. The parse, the text in memory, and a copy
// to change; the read a launch makes (GetAxaptaSti) and a whole registration (SetAxaptaSti:
// five values, each one transaction that rewrites and flushes the file) on
// a private store. bench/compare_launches.sh times whole launches on it.
// Besides, the deepest key the store takes, parsed and written.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/helpers/classes_root.h"
#include "association/association.h"
#include "platform/posix/regfile/regfile.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kKeys = 160000;

const std::string& Export() {
  static const std::string text = classes_root::Export(kKeys);
  return text;
}

// The export with `client` registered (a path without quotes or backslashes).
std::string StoreText(const std::string& client) {
  return Export() +
         "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\r\n\"ax32.exe\"=\"" +
         client + "\"\r\n";
}

// A private folder with the store and a client file; the environment points
// the store there.
class Work {
 public:
  Work() {
    char pattern[] = "/tmp/kovra-store-bench-XXXXXX";
    root_ = mkdtemp(pattern);
    fs::create_directories(root_ + "/config/kovra");
    std::ofstream(Client()) << "";
    Reset();
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    unsetenv("DISPLAY");
  }
  ~Work() { fs::remove_all(root_); }

  // The store as the export, with the client registered.
  void Reset() const {
    std::ofstream(root_ + "/config/kovra/HKEY_CLASSES_ROOT.reg", std::ios::binary)
        << StoreText(Client());
  }
  std::string Client() const { return root_ + "/ax32"; }

 private:
  std::string root_;
};

Work& TheWork() {
  static Work work;
  return work;
}

void BM_ParseClassesRoot(benchmark::State& state) {
  const std::string& text = Export();
  for (auto _ : state) benchmark::DoNotOptimize(ParseRegFile(text, "store.reg"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["keys"] = kKeys;
}

void BM_FormatClassesRoot(benchmark::State& state) {
  const RegStore store = ParseRegFile(Export(), "store.reg");
  for (auto _ : state) benchmark::DoNotOptimize(FormatRegFile(store));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Export().size()));
}

// What each change of the store costs before its save: a copy of the store
// with one value set, the copy then dropped. The copy shares the keys that
// it leaves alone.
void BM_CopyClassesRoot(benchmark::State& state) {
  const RegStore store = ParseRegFile(Export(), "store.reg");
  for (auto _ : state) {
    RegStore changed = store;
    RegStore::SetValue(changed.CreateKey("Axapta.Dravelo.AXCFile\\shell\\open\\command"),
                       "ax32.exe", kRegSz, std::string("/opt/b/ax32\0", 12));
    benchmark::DoNotOptimize(changed);
  }
}

// What a launch does twice: open the store, find the key, read the value.
void BM_GetAxaptaStiClassesRoot(benchmark::State& state) {
  const Work& work = TheWork();
  for (auto _ : state) {
    if (GetAxaptaSti() != work.Client()) state.SkipWithError("the client was not read");
  }
}

void BM_SetAxaptaStiClassesRoot(benchmark::State& state) {
  const Work& work = TheWork();
  for (auto _ : state) SetAxaptaSti(work.Client());
  work.Reset();
}

// The deepest key with the longest names the store takes, 512 names of 255
// characters (a 131 KB line): every one of its parents is made and written
// with its whole path, so the work and the store written grow with the
// square of the depth, which the limit bounds.
void BM_ParseDeepestKey(benchmark::State& state) {
  std::string text = "REGEDIT4\n\n[HKEY_CLASSES_ROOT";
  for (size_t i = 0; i < kMaxKeyDepth; ++i) text += "\\" + std::string(kMaxKeyNameLength, 'n');
  text += "]\n@=\"deepest\"\n";
  size_t written = 0;
  for (auto _ : state) {
    const RegStore store = ParseRegFile(text, "store.reg");
    written = FormatRegFile(store).size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["text_bytes"] = static_cast<double>(text.size());
  state.counters["written_bytes"] = static_cast<double>(written);
}

}  // namespace

BENCHMARK(BM_ParseDeepestKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseClassesRoot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatClassesRoot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyClassesRoot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetAxaptaStiClassesRoot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetAxaptaStiClassesRoot)->Unit(benchmark::kMillisecond);

// store_benchmark --write-store FILE CLIENT writes the store, with CLIENT
// registered, for the whole launches of compare_launches.sh.
int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--write-store") {
    std::ofstream(argv[2], std::ios::binary) << StoreText(argv[3]);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
