// The registry layout that the program owns, under HKEY_CLASSES_ROOT:
//
//   \.kovra                                  @ = "Axapta.Dravelo.AXCFile"
//   \Axapta.Dravelo.AXCFile                  @ = "Axapta Configuration File"
//     \shell                                 @ = "open"
//       \open\command                        @ = "\"<program>\" \"%1\""
//                                            "ax32.exe" = <client program path>
//
// and the one key of the served product that it reads:
//
//   \Axapta.AXCFile\shell\open\command       @ = the product's open command
#ifndef KOVRA_ASSOCIATION_LAYOUT_H_
#define KOVRA_ASSOCIATION_LAYOUT_H_

inline constexpr char kExtensionKey[] = "\\.kovra";
inline constexpr char kFileTypeName[] = "Axapta.Dravelo.AXCFile";
inline constexpr char kFileTypeKey[] = "\\Axapta.Dravelo.AXCFile";
inline constexpr char kFileTypeDescription[] = "Axapta Configuration File";
inline constexpr char kShellKey[] = "\\Axapta.Dravelo.AXCFile\\shell";
inline constexpr char kDefaultVerb[] = "open";
inline constexpr char kCommandKey[] = "\\Axapta.Dravelo.AXCFile\\shell\\open\\command";
inline constexpr char kClientPathValue[] = "ax32.exe";
inline constexpr char kServedCommandKey[] = "\\Axapta.AXCFile\\shell\\open\\command";
inline constexpr char kDefaultValue[] = "";

#endif  // KOVRA_ASSOCIATION_LAYOUT_H_
