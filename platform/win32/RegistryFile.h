#pragma once
// The registry's store file as bytes, without the file: what the store reads
// from registry.ini and writes to it through a safe replacement. A comment
// line, then each key as a line of its full path in brackets and a line per
// value below it:
//
//   ["HKEY_CURRENT_USER\\SOFTWARE\\Co\\Game"]
//   "Is3D"=dword:00000001
//   "Name"="a\x0ab"
//   "Blob"=hex:01,02,ff
//   "Other"=hex(7):41,00
//
// Names and strings stand between quotes, '\' and '"' escaped with a '\' and
// every byte outside printable ASCII written as \xNN, so that any bytes
// survive the text file. Lines end at a line feed; one CR before it is
// dropped (a file edited elsewhere), and lines that are empty or begin with
// ';' say nothing.
#include "platform/win32/Registry.h"

#include <map>
#include <string>
#include <string_view>

namespace platform {

struct RegistryValue {
    DWORD type = REG_NONE;
    std::string bytes;
    bool operator==(const RegistryValue&) const = default;
};

// Key and value names compare without ASCII case, as Windows does.
struct RegistryNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using RegistryValues = std::map<std::string, RegistryValue, RegistryNameLess>;
// The keys by their full path ("HKEY_CURRENT_USER\..."), each with its values.
using RegistryKeys = std::map<std::string, RegistryValues, RegistryNameLess>;

// The keys that `bytes` hold. A line that cannot be read is skipped, and
// `damaged` (when given) says whether there was one; a name met twice (in
// any case) keeps its first spelling and its last value.
RegistryKeys ReadRegistryFile(std::string_view bytes, bool* damaged = nullptr);
// The bytes of a file that reads back as `keys`.
std::string WriteRegistryFile(const RegistryKeys& keys);

// Test hooks: the registry kept in memory only, as UseMemoryRegistry(true)
// does, but starting with `keys`; and the keys the registry holds now (read
// from the file first when it uses the file).
void UseMemoryRegistry(RegistryKeys keys);
RegistryKeys RegistryContents();

} // namespace platform
