// The registration as the native store holds it: a value read back raw, and
// the check of all five values that the association, first-run and dialog
// tests share.
#ifndef KOVRA_TESTS_UNIT_REGISTRATION_H_
#define KOVRA_TESTS_UNIT_REGISTRATION_H_

#include <gtest/gtest.h>

#include <string>

#include "platform/posix/regfile/regfile.h"
#include "temp_folder.h"

// A value of the store, as raw data ("<missing>" when absent).
inline std::string StoreData(const std::string& store_path, const std::string& key,
                             const std::string& name) {
  RegStore store = ParseRegFile(ReadBytes(store_path), store_path);
  RegKey* k = store.FindKey(key);
  RegValue* v = k ? RegStore::FindValue(*k, name) : nullptr;
  return v ? v->data : "<missing>";
}

// The five values of the registration in the store at `store_path`, each a
// string with its terminating NUL: the file type of .kovra, its description,
// the default verb, the open command that runs `program` on the file, and the
// client path. A failure names the key and the value.
inline void ExpectRegistration(const std::string& store_path, const std::string& program,
                               const std::string& client_path) {
  const std::string command = "\\Axapta.Dravelo.AXCFile\\shell\\open\\command";
  const struct {
    std::string key;
    const char* name;
    std::string data;
  } values[] = {
      {"\\.kovra", "", "Axapta.Dravelo.AXCFile"},
      {"\\Axapta.Dravelo.AXCFile", "", "Axapta Configuration File"},
      {"\\Axapta.Dravelo.AXCFile\\shell", "", "open"},
      {command, "", "\"" + program + "\" \"%1\""},
      {command, "ax32.exe", client_path},
  };
  for (const auto& v : values) {
    EXPECT_EQ(StoreData(store_path, v.key, v.name), v.data + '\0') << v.key << " " << v.name;
  }
}

#endif  // KOVRA_TESTS_UNIT_REGISTRATION_H_
