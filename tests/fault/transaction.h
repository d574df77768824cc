// The five values that one transaction of the fault tests writes, and the
// checks of what a reader may see of them.
#ifndef KOVRA_TESTS_FAULT_TRANSACTION_H_
#define KOVRA_TESTS_FAULT_TRANSACTION_H_

#include <cstdlib>
#include <string>
#include <vector>

struct TransactionValue {
  const char* key;
  const char* name;
};

// Four keys and two values in the last, like the registration.
inline constexpr TransactionValue kTransactionValues[] = {
    {"\\Tx.kovra", ""},
    {"\\Tx.File", ""},
    {"\\Tx.File\\shell", ""},
    {"\\Tx.File\\shell\\open\\command", ""},
    {"\\Tx.File\\shell\\open\\command", "ax32.exe"},
};

// The number of a transaction's value; 0 for a value not written yet.
inline long Generation(const std::string& value) { return std::atol(value.c_str()); }

inline std::string Joined(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& value : values) text += "[" + value + "]";
  return text;
}

// "" when every value is of one transaction (or none is written yet).
inline std::string WhyNotOneTransaction(const std::vector<std::string>& values) {
  for (const std::string& value : values) {
    if (value != values.front()) return "values of different transactions: " + Joined(values);
  }
  return "";
}

// "" when the values are one transaction's, where a writer that died part of
// the way through may have left the first ones one transaction newer.
inline std::string WhyNotAPrefix(const std::vector<std::string>& values) {
  const long newest = Generation(values.front());
  long expected = newest;
  for (const std::string& value : values) {
    const long g = Generation(value);
    if (g == newest - 1 && newest > 0) expected = g;
    if (g != expected) {
      return "not the start of one transaction over the one before: " + Joined(values);
    }
  }
  return "";
}

#endif  // KOVRA_TESTS_FAULT_TRANSACTION_H_
