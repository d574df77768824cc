// Takes the write rights to a key of HKEY_CLASSES_ROOT away from everyone,
// or gives them back, through the key's access list:
//   wine_key_guard deny KEY    everyone may read the key, and delete it, only
//   wine_key_guard allow KEY   everyone may do everything again
// Prints the system's error code and exits 1 when the system refuses.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int Fail(const char* what, LONG code) {
  std::printf("%s failed: %ld\n", what, code);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const bool deny = std::strcmp(argv[1], "deny") == 0;
  HKEY key = nullptr;
  LONG result =
      RegCreateKeyExA(HKEY_CLASSES_ROOT, argv[2], /*Reserved=*/0, /*lpClass=*/nullptr,
                      REG_OPTION_NON_VOLATILE, WRITE_DAC | READ_CONTROL,
                      /*lpSecurityAttributes=*/nullptr, &key, /*lpdwDisposition=*/nullptr);
  if (result != ERROR_SUCCESS) return Fail("RegCreateKeyExA", result);

  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
    return Fail("AllocateAndInitializeSid", static_cast<LONG>(GetLastError()));
  }
  const DWORD rights = deny ? KEY_READ | DELETE | WRITE_DAC : KEY_ALL_ACCESS;
  std::vector<char> acl_bytes(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(everyone));
  PACL acl = reinterpret_cast<PACL>(acl_bytes.data());
  SECURITY_DESCRIPTOR descriptor;
  if (!InitializeAcl(acl, static_cast<DWORD>(acl_bytes.size()), ACL_REVISION) ||
      !AddAccessAllowedAce(acl, ACL_REVISION, rights, everyone) ||
      !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE)) {
    return Fail("building the access list", static_cast<LONG>(GetLastError()));
  }
  result = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor);
  FreeSid(everyone);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return Fail("RegSetKeySecurity", result);
  std::printf("%s %s\n", deny ? "denied" : "allowed", argv[2]);
  return 0;
}
