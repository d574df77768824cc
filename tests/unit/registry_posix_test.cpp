// The native registry object on a real store in a private XDG_CONFIG_HOME:
// the keys it refuses to create, a save that the disk refuses, and what it
// does when memory runs out at any one allocation, made to fail on purpose.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "base/exception.h"
#include "platform/posix/regfile/regfile.h"
#include "platform/registry.h"
#include "temp_folder.h"

using namespace std::string_literals;

namespace {

// Armed with n >= 0, the allocation n allocations from now fails once, as
// it does when memory runs out; -1 is disarmed. What this takes from malloc
// goes back to free through the deletes below, so that a sanitizer that
// pairs each allocation with its release sees the pair.
long allocations_before_failure = -1;
bool allocation_failed = false;

}  // namespace

void* operator new(size_t size) {
  if (allocations_before_failure >= 0 && allocations_before_failure-- == 0) {
    allocation_failed = true;
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, size_t /*size*/) noexcept {
  std::free(memory);
}

namespace {

class NativeRegistry : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1); }
  std::string StorePath() const { return config_ / "kovra/HKEY_CLASSES_ROOT.reg"; }

  TempFolder config_;
};

// What one run of `operation` did with allocation `n` failing: "" when it
// ran through, else the message of what it reported; "bad_alloc" when the
// failure got past the store.
template <typename Operation>
std::string RunFailingAt(long n, Operation operation, bool& failed) {
  std::string reported;
  allocation_failed = false;
  try {
    allocations_before_failure = n;
    operation(reported);
  } catch (const Exception& e) {
    allocations_before_failure = -1;
    reported = e.Message();
  } catch (const std::bad_alloc&) {
    allocations_before_failure = -1;
    reported = "bad_alloc";
  }
  allocations_before_failure = -1;
  failed = allocation_failed;
  return reported;
}

}  // namespace

// Keys deeper, or with longer names, than the system's registry allows are
// not created, and the reason says which limit they pass.
TEST_F(NativeRegistry, KeysBeyondTheLimitsAreNotCreated) {
  std::string deep;
  for (int i = 0; i < 513; ++i) deep += "\\k";
  static const struct {
    const char* label;
    std::string path;
    const char* why;  // "" when made
  } cases[] = {
      {"512 names deep", deep.substr(2), ""},
      {"513 names deep", deep, "a key more than 512 names deep"},
      {"a name of 255 characters", "\\a\\" + std::string(255, 'n'), ""},
      {"a name of 256 characters", "\\a\\" + std::string(256, 'n'),
       "a key name longer than 255 characters"},
  };
  for (const auto& c : cases) {
    Registry registry(RegistryAccess::kWrite);
    EXPECT_EQ(registry.OpenKey(c.path, /*create=*/true), *c.why == '\0') << c.label;
    EXPECT_EQ(registry.OpenKeyFailure(), c.why) << c.label;
    const bool stored =
        ParseRegFile(ReadBytes(StorePath()), StorePath()).FindKey(c.path) != nullptr;
    EXPECT_EQ(stored, *c.why == '\0') << c.label;
  }
}

// A save refused by the disk (a file-size limit below the store's size, as
// on a full disk) fails the change with the system's reason, and leaves the
// store as it was both in the object that tried it and on disk, where a
// fresh object reads it.
TEST_F(NativeRegistry, AFailedSaveLeavesTheStoreAsItWasInMemoryAndOnDisk) {
  const std::string text = "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Old]\n\"name\"=\"old data\"\n\n" +
                           std::string("; a comment that makes the store too large to save\n") +
                           "[HKEY_CLASSES_ROOT\\Other]\n@=\"kept\"\n";
  static const struct {
    const char* label;
    const char* key;    // opened with create
    const char* value;  // written in it, or nullptr
  } cases[] = {
      {"a new key", "\\New\\Deeper", nullptr},
      {"a new value", "\\Old", "new name"},
      {"a changed value", "\\Old", "name"},
  };
  for (const auto& c : cases) {
    WriteBytes(StorePath(), text);
    auto writer = std::make_unique<Registry>(RegistryAccess::kWrite);
    Registry& registry = *writer;
    ASSERT_TRUE(registry.OpenKey("\\Other", /*create=*/true)) << c.label;
    rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    const rlimit small = {64, before.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    bool opened = false;
    std::string reported;
    try {
      opened = registry.OpenKey(c.key, /*create=*/true);
      reported = registry.OpenKeyFailure();
      if (opened && c.value != nullptr) registry.WriteString(c.value, "changed");
    } catch (const Exception& e) {
      reported = e.Message();
    }
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(opened, c.value != nullptr) << c.label;
    const std::string why = "File too large";
    EXPECT_EQ(reported.substr(reported.size() - std::min(reported.size(), why.size())), why)
        << c.label << ": " << reported;
    EXPECT_EQ(ReadBytes(StorePath()), text) << c.label;

    // The object reads the store as it stands and goes on changing it; a
    // fresh one, once the writer's lock is gone, reads the same.
    const auto expect_as_before = [&c](Registry& r, const char* which) {
      EXPECT_FALSE(r.OpenKey("\\New", /*create=*/false)) << c.label << ", " << which;
      ASSERT_TRUE(r.OpenKey("\\Old", /*create=*/false)) << c.label << ", " << which;
      EXPECT_EQ(r.ReadString("name"), "old data") << c.label << ", " << which;
      EXPECT_EQ(r.ReadString("new name"), "") << c.label << ", " << which;
      ASSERT_TRUE(r.OpenKey("\\Other", /*create=*/false)) << c.label << ", " << which;
    };
    expect_as_before(registry, "the same object");
    registry.WriteString("after", "saved");
    writer.reset();
    Registry fresh(RegistryAccess::kRead);
    expect_as_before(fresh, "a fresh object");
    EXPECT_EQ(fresh.ReadString("after"), "saved") << c.label;
  }
}

// Whichever allocation fails while a writer reads the store, creates a key
// and sets values (one of them in a key whose values are indexed), the
// failure is reported as the store's, with the reason, never as an escaped
// bad_alloc; the file stays whole, and what the object holds afterwards
// still reads right. The same for a reader, which never takes the failure
// for a missing key.
TEST_F(NativeRegistry, RunningOutOfMemoryAnywhereIsReportedAndKeepsTheStoreWhole) {
  std::string many = "[HKEY_CLASSES_ROOT\\Many]\n";
  for (int i = 0; i < 12; ++i) {
    many += "\"value " + std::to_string(i) + "\"=\"data " + std::to_string(i) + "\"\n";
  }
  const std::string text = "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Other]\n@=\"kept\"\n\n" + many;
  bool injected = false;
  // A call of the function itself, which no optimisation leaves out.
  RunFailingAt(
      0, [](std::string&) { ::operator delete(::operator new(64)); }, injected);
  if (!injected) GTEST_SKIP() << "operator new is not this file's here (valgrind, a sanitizer)";
  long n = 0;
  int failures = 0;
  for (;; ++n) {
    WriteBytes(StorePath(), text);
    bool failed = false;
    std::string after;  // a read after the failure, on the same object
    const std::string reported = RunFailingAt(
        n,
        [&after](std::string& reported) {
          Registry registry(RegistryAccess::kWrite);
          if (!registry.OpenKey("\\Many", /*create=*/true)) {
            reported = "open \\Many: " + registry.OpenKeyFailure();
            return;
          }
          try {
            registry.WriteString("value 3", "changed");
            registry.WriteString("new value", "added");
          } catch (const Exception& e) {
            reported = e.Message();
          }
          if (!registry.OpenKey("\\New\\Deeper", /*create=*/true) && reported.empty()) {
            reported = "open \\New\\Deeper: " + registry.OpenKeyFailure();
          }
          if (registry.OpenKey("\\Many", /*create=*/false)) {
            after = registry.ReadString("value 11") + "|" + registry.ReadString("value 3");
          }
        },
        failed);
    if (!failed) {
      EXPECT_EQ(reported, "") << "allocation " << n;
      break;
    }
    ++failures;
    EXPECT_NE(reported, "bad_alloc") << "allocation " << n;
    if (!reported.empty()) {
      const std::string reason = "Cannot allocate memory";
      EXPECT_EQ(reported.substr(reported.size() - std::min(reported.size(), reason.size())), reason)
          << "allocation " << n << ": " << reported;
    }
    if (!after.empty()) {
      EXPECT_TRUE(after == "data 11|data 3" || after == "data 11|changed")
          << "allocation " << n << ": " << after;
    }
    RegStore store;
    ASSERT_NO_THROW(store = ParseRegFile(ReadBytes(StorePath()), StorePath()))
        << "allocation " << n;
    ASSERT_NE(store.FindKey("\\Other"), nullptr) << "allocation " << n;
    EXPECT_EQ(RegStore::FindValue(*store.FindKey("\\Other"), "")->data, "kept\0"s)
        << "allocation " << n;
  }
  EXPECT_GT(failures, 20);  // the writer's work allocates; each step was made to fail

  for (n = 0;; ++n) {
    bool failed = false;
    const std::string reported = RunFailingAt(
        n,
        [](std::string& reported) {
          Registry registry(RegistryAccess::kRead);
          if (registry.OpenKey("\\Many", /*create=*/false)) {
            reported = registry.ReadString("value 11") == "data 11" ? "" : "wrong data";
          } else {
            reported = "no key";
          }
        },
        failed);
    if (!failed) {
      EXPECT_EQ(reported, "") << "allocation " << n;
      break;
    }
    EXPECT_NE(reported, "bad_alloc") << "allocation " << n;
    EXPECT_NE(reported, "wrong data") << "allocation " << n;
    // A key that is there and could not be read is a failure, never a
    // missing key.
    EXPECT_NE(reported, "no key") << "allocation " << n;
  }
}
