// A store shaped like an export of a real HKEY_CLASSES_ROOT: file extensions,
// their program identifiers with icons and open commands, and class
// identifiers, a few values each, some of them hex data, as REGEDIT4 with CR
// LF line ends. 160,000 keys make about 17 MB. Made when needed, so that no
// large file lives in the tree.
#ifndef KOVRA_TESTS_HELPERS_CLASSES_ROOT_H_
#define KOVRA_TESTS_HELPERS_CLASSES_ROOT_H_

#include <cstdio>
#include <string>

namespace classes_root {

// The bytes as a REGEDIT4 hex list, `per_line` bytes to a line.
inline std::string HexList(const std::string& bytes, size_t per_line = 25) {
  std::string out;
  char byte[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(bytes[i]));
    out += byte;
    if (i + 1 == bytes.size()) break;
    out += ',';
    if ((i + 1) % per_line == 0) out += "\\\r\n  ";
  }
  return out;
}

inline std::string Guid(unsigned n) {
  char text[48];
  std::snprintf(text, sizeof text, "{%08X-1A2B-4C3D-8E9F-%012X}", n * 2654435761u, n);
  return text;
}

// Eight keys for each of `keys / 8` file types, in the order of an export:
// the extensions, then the class identifiers, then the program identifiers.
inline std::string Export(unsigned keys) {
  const unsigned types = keys / 8;
  std::string out = "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT]\r\n\r\n";
  out.reserve(keys * 112);
  for (unsigned i = 0; i < types; ++i) {
    const std::string n = std::to_string(i);
    out += "[HKEY_CLASSES_ROOT\\.ext" + n + "]\r\n@=\"Prog" + n +
           ".Document.1\"\r\n\"Content Type\"=\"application/x-prog" + n +
           "\"\r\n\"PerceivedType\"=\"document\"\r\n\r\n";
    out += "[HKEY_CLASSES_ROOT\\.ext" + n + "\\OpenWithProgids]\r\n\"Prog" + n +
           ".Document.1\"=hex(0):\r\n\r\n";
  }
  out += "[HKEY_CLASSES_ROOT\\CLSID]\r\n\r\n";
  for (unsigned i = 0; i < types; ++i) {
    const std::string n = std::to_string(i);
    std::string data;
    for (unsigned b = 0; b < 16; ++b) data += static_cast<char>((i * 31 + b * 7) & 0xff);
    out += "[HKEY_CLASSES_ROOT\\CLSID\\" + Guid(i) + "]\r\n@=\"Prog " + n +
           " Class\"\r\n\"AppID\"=hex:" + HexList(data) + "\r\n\r\n";
  }
  for (unsigned i = 0; i < types; ++i) {
    const std::string n = std::to_string(i);
    const std::string prog = "[HKEY_CLASSES_ROOT\\Prog" + n + ".Document.1";
    out +=
        prog + "]\r\n@=\"Prog " + n + " Document\"\r\n\"EditFlags\"=dword:00010000\r\n" +
        "\"FriendlyTypeName\"=hex(2):" + HexList("@%SystemRoot%\\prog" + n + ".dll,-101" + '\0') +
        "\r\n\r\n";
    out +=
        prog + "\\DefaultIcon]\r\n@=\"C:\\\\Program Files\\\\Prog\\\\prog" + n + ".exe,1\"\r\n\r\n";
    out += prog + "\\shell]\r\n@=\"open\"\r\n\r\n";
    out += prog + "\\shell\\open]\r\n\r\n";
    out += prog + "\\shell\\open\\command]\r\n@=\"\\\"C:\\\\Program Files\\\\Prog\\\\prog" + n +
           ".exe\\\" \\\"%1\\\"\"\r\n\r\n";
  }
  return out;
}

}  // namespace classes_root

#endif  // KOVRA_TESTS_HELPERS_CLASSES_ROOT_H_
