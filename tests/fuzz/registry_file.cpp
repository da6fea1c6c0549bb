// Reads arbitrary bytes as the registry's store file, reads the values it
// holds (and a few it may not) through the registry's calls, sets one, and
// writes the store out again, with a key of the input's own bytes added.
// Only the file's bytes are read and written, the store kept in memory: the
// file code around them (an atomic replacement flushed to the disk at every
// change) would make each input take milliseconds.
#include "platform/win32/RegistryFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <strings.h>

namespace {

const char kRoot[] = "HKEY_CURRENT_USER";
const char kGame[] = "SOFTWARE\\Olvane Studio\\Marrowfen";

// The key below HKEY_CURRENT_USER that the registry's calls open as the
// section `path`; none when a C string of components cannot name it as it
// is (a NUL, an empty component, another root).
std::optional<std::string> SubKey(const std::string& path)
{
    const size_t root = sizeof kRoot - 1;
    if (path.size() < root || strncasecmp(path.c_str(), kRoot, root) != 0)
        return {};
    if (path.size() == root)
        return std::string();
    const std::string sub = path.substr(root + 1);
    if (path[root] != '\\' || sub.empty() || sub.find('\0') != std::string::npos || sub.front() == '\\'
        || sub.back() == '\\' || sub.find("\\\\") != std::string::npos)
        return {};
    return sub;
}

// A value read into a buffer of 64 bytes: whole when it fits, else only its
// size with ERROR_MORE_DATA; never a length beyond the buffer.
void Query(HKEY key, const char* name, const platform::RegistryValue* expected)
{
    BYTE value[64];
    DWORD type = 0, length = sizeof value;
    const LONG r = RegQueryValueExA(key, name, nullptr, &type, value, &length);
    if (r == ERROR_SUCCESS && length > sizeof value)
        __builtin_trap();
    if (!expected)
        return;
    if (length != expected->bytes.size() || type != expected->type)
        __builtin_trap();
    if (r != (length > sizeof value ? ERROR_MORE_DATA : ERROR_SUCCESS))
        __builtin_trap();
    if (r == ERROR_SUCCESS && std::memcmp(value, expected->bytes.data(), length) != 0)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::RegistryKeys expected = platform::ReadRegistryFile(bytes);
    platform::UseMemoryRegistry(expected);

    // Every value read comes back whole through the calls that name it.
    for (const auto& [path, values] : expected) {
        const std::optional<std::string> sub = SubKey(path);
        HKEY key = nullptr;
        if (!sub)
            continue;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, sub->c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            __builtin_trap();
        for (const auto& [name, value] : values)
            if (name.find('\0') == std::string::npos)
                Query(key, name.c_str(), &value);
        RegCloseKey(key);
    }
    const char* keys[] = { kGame, "SOFTWARE\\a", "a\\b\\c", "" };
    const char* names[] = { "Is3D", "DemoJumpTime", "MusicVolume", "", "a" };
    for (const char* keyName : keys) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        for (const char* name : names)
            Query(key, name, nullptr);
        RegCloseKey(key);
    }

    // A value set over whatever the file held joins the others.
    HKEY key = nullptr;
    DWORD disposition = 0;
    char keyClass[] = "Key";
    const DWORD written = 0x1234ABCD;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kGame, 0, keyClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
            &key, &disposition)
            != ERROR_SUCCESS
        || RegSetValueExA(key, "Is3D", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&written), sizeof written)
            != ERROR_SUCCESS)
        __builtin_trap();
    RegCloseKey(key);
    expected[std::string(kRoot) + "\\" + kGame]["Is3D"]
        = { REG_DWORD, std::string(reinterpret_cast<const char*>(&written), sizeof written) };
    platform::RegistryKeys held = platform::RegistryContents();
    if (held != expected)
        __builtin_trap();

    // The store written out reads back as the same store, with no line
    // damaged; so does one with names and values of any bytes (the input's
    // own, which the file's escapes rarely spell) and of any type.
    const std::string raw(bytes);
    DWORD type = 0;
    std::memcpy(&type, raw.data(), std::min(size, sizeof type));
    held[raw][raw] = { REG_SZ, raw };
    held[raw]["Typed"] = { type, raw.substr(std::min(size, sizeof type)) };
    bool damaged = true;
    if (platform::ReadRegistryFile(platform::WriteRegistryFile(held), &damaged) != held || damaged)
        __builtin_trap();
    return 0;
}
