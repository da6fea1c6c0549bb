/*
 * Keeps the registry's HKEY_CURRENT_USER in a text file of sections named by quoted key paths,
 * each holding quoted value names with dword:, hex:, hex(type): or quoted string data. One Store,
 * locked by its mutex, reads the file on first use; each change made through the Reg functions
 * rewrites the whole file at once, or, inside a RegistryBatch, when the last batch ends. A failed
 * write puts the in-memory state back as it was and returns ERROR_WRITE_FAULT. Handles other than
 * HKEY_CURRENT_USER are heap OpenKey records holding the key's full path and access, which
 * RegCloseKey frees. In memory mode the file is neither read nor written.
 */
#include "platform/win32/Registry.h"

#include "platform/ReplaceFile.h"
#include "platform/win32/RegistryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <strings.h>
#include <unistd.h>

namespace {

using platform::RegistryKeys;
using Value = platform::RegistryValue;
using Values = platform::RegistryValues;

// Only A to Z are folded, so bytes 0x80 and up compare by value, whatever the locale.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// An open key: the full path of its section and the access it was opened with.
struct OpenKey {
    // Starts with kRoot, components joined by '\', as FullPath builds it.
    std::string path;
    // Checked against KEY_SET_VALUE or KEY_QUERY_VALUE by the value functions.
    REGSAM access;
};

// The first component of every key path; the root key exists even without a section of its own.
const char kRoot[] = "HKEY_CURRENT_USER";

// Set as the store goes among the exit handlers, after its last try: an
// exit handler registered before the store was made runs after that.
bool gStoreGone = false;

// Holds the loaded sections and the batch depth; every function below locks mutex before using it,
// and only the destructor does not.
class Store {
public:
    std::mutex mutex;
    // The number of RegistryBatch objects alive; while above zero, Save only marks the store
    // unwritten.
    int batches = 0;

    // Changes still unwritten get one more try as the process ends. This
    // runs among the exit handlers: everything Write uses is a member, so
    // none of it can have been destroyed first.
    ~Store()
    {
        if (mUnwritten)
            Write();
        // From here on WriteUnwrittenRegistry returns without touching the destroyed store.
        gStoreGone = true;
    }

    // Memory mode sets mLoaded so that Keys never reads the file; going back to the file clears
    // it, so the next use reads the file again, and any unwritten changes are dropped.
    void UseMemory(bool memory, RegistryKeys keys = {})
    {
        mMemory = memory;
        mLoaded = memory;
        mUnwritten = false;
        mKeys = std::move(keys);
    }

    // The sections, read from the file on first use.
    RegistryKeys& Keys()
    {
        if (!mLoaded) {
            mLoaded = true;
            Load();
        }
        return mKeys;
    }

    // Writes the changes now, or marks them for the end of the batch.
    bool Save()
    {
        if (batches == 0)
            return Write();
        mUnwritten = true;
        return true;
    }
    bool Write();
    bool Unwritten() const { return mUnwritten; }

private:
    void Load();

    // Set by Save inside a batch, cleared by a successful Write or by UseMemory; a failed Write
    // leaves it set so the batch end or exit tries again.
    bool mUnwritten = false;
    bool mMemory = false;
    bool mLoaded = false;
    RegistryKeys mKeys;
    // The settings file a failed write was last said for: said once per
    // file, so that settings that are not kept do not go unnoticed, nor
    // fill the terminal at every write.
    std::string mToldFor;
};

// A function-local static is made on the first call, so its destructor runs among the exit
// handlers in reverse order of construction.
Store& TheStore()
{
    static Store store;
    return store;
}

// A byte as two lowercase hex digits.
void AppendHex(std::string& out, unsigned char c)
{
    // For example 0x1F gives "1f".
    const char digits[] = "0123456789abcdef";
    out += digits[c >> 4];
    out += digits[c & 15];
}

// Names and string data are written between quotes with '\' escapes, so
// that any byte, ']' and line breaks included, survives the text file.
std::string Escape(const std::string& s)
{
    // For example the bytes a"b followed by a line feed give a\"b\x0a; every byte from 0x7F up is
    // written as an escape too.
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if (c == '\\' || c == '"')
            out += '\\', out += static_cast<char>(c);
        else if (c < 0x20 || c >= 0x7F) {
            out += "\\x";
            AppendHex(out, c);
        } else
            out += static_cast<char>(c);
    }
    return out;
}

std::string Quoted(const std::string& s)
{
    std::string out(1, '"');
    return out.append(Escape(s)).append(1, '"');
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Setting bit 0x20 lowercases A to F, so hex digits of either case read the same.
    c = static_cast<char>(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Reads a quoted, escaped string starting at line[pos] == '"'; pos ends
// after the closing quote. False when the text is malformed.
bool Unescape(const std::string& line, size_t& pos, std::string& out)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos >= line.size())
            return false;
        if (line[pos] == 'x') {
            // Both digits must be present with at least one character after them, which the
            // closing quote needs anyway.
            if (pos + 2 >= line.size())
                return false;
            int hi = HexDigit(line[pos + 1]);
            int lo = HexDigit(line[pos + 2]);
            if (hi < 0 || lo < 0)
                return false;
            out += static_cast<char>(hi << 4 | lo);
            pos += 2;
        } else {
            out += line[pos];
        }
    }
    // No closing quote was found before the line ended.
    return false;
}

// Reads comma-separated byte pairs: "0a,ff" gives two bytes, and empty text gives none; an odd
// digit or another separator fails.
bool ParseHexBytes(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size();) {
        if (i + 1 >= text.size())
            return false;
        int hi = HexDigit(text[i]);
        int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi << 4 | lo);
        i += 2;
        if (i < text.size() && text[i++] != ',')
            return false;
    }
    return true;
}

bool ParseValue(const std::string& text, Value& v)
{
    // Exactly eight hex digits: "dword:0000002a" gives 42, kept as four bytes in the machine's
    // byte order.
    if (text.rfind("dword:", 0) == 0) {
        if (text.size() != 14)
            return false;
        uint32_t n = 0;
        for (size_t i = 6; i < 14; ++i) {
            int d = HexDigit(text[i]);
            if (d < 0)
                return false;
            n = n << 4 | static_cast<uint32_t>(d);
        }
        v.type = REG_DWORD;
        v.bytes.assign(reinterpret_cast<const char*>(&n), 4);
        return true;
    }
    if (text.rfind("hex:", 0) == 0) {
        v.type = REG_BINARY;
        return ParseHexBytes(text.substr(4), v.bytes);
    }
    // The type is hex between "hex(" and "):", and strtoul must stop exactly at ')', so
    // "hex(7x):41" fails while "hex(7):41,00" gives type 7 with two bytes.
    if (text.rfind("hex(", 0) == 0) {
        size_t close = text.find("):");
        if (close == std::string::npos)
            return false;
        char* end = nullptr;
        unsigned long type = std::strtoul(text.c_str() + 4, &end, 16);
        if (end != text.c_str() + close || type > 0xFFFFFFFFul)
            return false;
        v.type = static_cast<DWORD>(type);
        return ParseHexBytes(text.substr(close + 2), v.bytes);
    }
    // Anything else must be one quoted string with nothing after it.
    size_t pos = 0;
    v.type = REG_SZ;
    return Unescape(text, pos, v.bytes) && pos == text.size();
}

std::string FormatValue(const Value& v)
{
    // A REG_DWORD of another length falls through to the hex(type): form with its type number, so
    // it reads back unchanged.
    if (v.type == REG_DWORD && v.bytes.size() == 4) {
        uint32_t n;
        std::memcpy(&n, v.bytes.data(), 4);
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", n);
        return text;
    }
    if (v.type == REG_SZ)
        return Quoted(v.bytes);
    // For example two bytes 0x41 0x00 of type 7 give "hex(7):41,00".
    char prefix[24];
    if (v.type == REG_BINARY)
        std::snprintf(prefix, sizeof prefix, "hex:");
    else
        std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(v.type));
    std::string out = prefix;
    out.reserve(out.size() + 3 * v.bytes.size());
    for (size_t i = 0; i < v.bytes.size(); ++i) {
        if (i)
            out += ',';
        AppendHex(out, static_cast<unsigned char>(v.bytes[i]));
    }
    return out;
}

// Lines that cannot be read are skipped: a damaged store loses only them.
// The file itself is then kept aside (registry.ini.bad), that is said once,
// and what could be read is written at once as the new settings file.
void Store::Load()
{
    const std::string file = platform::RegistryFilePath();
    // A file that cannot be read (missing, or a folder) reads as empty.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    in.close();
    bool damaged = false;
    mKeys = platform::ReadRegistryFile(bytes.str(), &damaged);
    if (!damaged)
        return;
    std::string copy, error;
    if (platform::KeepDamagedFile(file, &copy, &error)) {
        std::fprintf(stderr, "Settings file %s is damaged; kept as %s\n", file.c_str(), copy.c_str());
        Write();
    } else
        std::fprintf(stderr, "Settings file %s is damaged and could not be kept: %s\n", file.c_str(), error.c_str());
}

bool Store::Write()
{
    if (mMemory)
        return true;
    const std::string text = platform::WriteRegistryFile(mKeys);
    const std::filesystem::path file = platform::RegistryFilePath();
    std::error_code ec;
    // An error here is not reported on its own; ReplaceFile fails and says why.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string error;
    if (!platform::ReplaceFile(file.string(), text.data(), text.size(), &error)) {
        if (mToldFor != file.string())
            std::fprintf(stderr, "Settings not saved: %s\n", error.c_str());
        mToldFor = file.string();
        return false;
    }
    mUnwritten = false;
    return true;
}

// The full path of `subKey` below `key`: components joined by '\', empty
// ones dropped. False for a handle that is neither HKEY_CURRENT_USER nor
// an open key.
bool FullPath(HKEY key, LPCSTR subKey, std::string& path)
{
    // HKEY_CURRENT_USER with subKey "Software\\Kivo\" gives "HKEY_CURRENT_USER\Software\Kivo"; a
    // null or empty subKey gives the key's own path.
    if (key == HKEY_CURRENT_USER)
        path = kRoot;
    else if (key)
        path = reinterpret_cast<OpenKey*>(key)->path;
    else
        return false;
    std::string sub = subKey ? subKey : "";
    size_t pos = 0;
    // Going up to pos == size handles the component after the last '\'; an empty subKey runs once
    // and adds nothing.
    while (pos <= sub.size()) {
        size_t end = sub.find('\\', pos);
        if (end == std::string::npos)
            end = sub.size();
        if (end > pos)
            path.append(1, '\\').append(sub, pos, end - pos);
        pos = end + 1;
    }
    return true;
}

bool KeyExists(RegistryKeys& keys, const std::string& path)
{
    // With only "HKEY_CURRENT_USER\A\B" stored, "HKEY_CURRENT_USER\A" exists: lower_bound of
    // "HKEY_CURRENT_USER\A\" lands on that entry, and the prefix compare matches.
    if (strcasecmp(path.c_str(), kRoot) == 0 || keys.count(path))
        return true;
    // A key also exists when a key below it was created.
    const std::string below = path + "\\";
    auto it = keys.lower_bound(below);
    return it != keys.end() && strncasecmp(it->first.c_str(), below.c_str(), below.size()) == 0;
}

HKEY NewHandle(const std::string& path, REGSAM access)
{
    // Lives until RegCloseKey deletes it.
    return reinterpret_cast<HKEY>(new OpenKey { path, access });
}

OpenKey* Opened(HKEY key)
{
    // HKEY_CURRENT_USER is a fixed handle, not an OpenKey, so the value functions give
    // ERROR_INVALID_HANDLE for it.
    return key && key != HKEY_CURRENT_USER ? reinterpret_cast<OpenKey*>(key) : nullptr;
}

} // namespace

namespace platform {

// Compares byte by byte after folding A to Z, as unsigned bytes, so "abc" and "ABC" are equivalent
// and a prefix orders before longer names.
bool RegistryNameLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(LowerAscii(x)) < static_cast<unsigned char>(LowerAscii(y));
    });
}

// Reads line by line, accepting CRLF and skipping blank and ';' lines. A repeated section adds to
// the first, and a repeated value name keeps the last value. Any line that cannot be read, and any
// value line before a readable section header, sets *damaged.
RegistryKeys ReadRegistryFile(std::string_view bytes, bool* damaged)
{
    RegistryKeys keys;
    Values* section = nullptr;
    bool bad = false;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string line(bytes.substr(at, end - at));
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (line.size() >= 2 && line[0] == '[' && line.back() == ']') {
            std::string quoted = line.substr(1, line.size() - 2);
            std::string path;
            size_t pos = 0;
            // A header that cannot be read clears section, so its values are dropped rather than
            // added to the previous section.
            section = Unescape(quoted, pos, path) && pos == quoted.size() ? &keys[path] : nullptr;
            bad = bad || !section;
            continue;
        }
        size_t pos = 0;
        std::string name;
        Value v;
        if (section && Unescape(line, pos, name) && pos < line.size() && line[pos] == '=' &&
            ParseValue(line.substr(pos + 1), v))
            (*section)[name] = v;
        else
            bad = true;
    }
    if (damaged)
        *damaged = bad;
    return keys;
}

// Writes one header comment, then each section in the map's order; the text reads back through
// ReadRegistryFile to the same keys.
std::string WriteRegistryFile(const RegistryKeys& keys)
{
    std::string text = "; Registry values of Kivo programs, HKEY_CURRENT_USER\n";
    for (const auto& [path, values] : keys) {
        text.append("\n[").append(Quoted(path)).append("]\n");
        for (const auto& [name, v] : values)
            text.append(Quoted(name)).append(1, '=').append(FormatValue(v)).append(1, '\n');
    }
    return text;
}

// True starts an empty store kept only in memory; false goes back to the file, which is read again
// on next use.
void UseMemoryRegistry(bool memory)
{
    std::lock_guard lock(TheStore().mutex);
    TheStore().UseMemory(memory);
}

// Memory mode starting from the given keys, for example ones read earlier with RegistryContents.
void UseMemoryRegistry(RegistryKeys keys)
{
    std::lock_guard lock(TheStore().mutex);
    TheStore().UseMemory(true, std::move(keys));
}

RegistryKeys RegistryContents()
{
    std::lock_guard lock(TheStore().mutex);
    // A copy made under the lock, reading the file first if nothing was loaded yet.
    return TheStore().Keys();
}

RegistryBatch::RegistryBatch()
{
    std::lock_guard lock(TheStore().mutex);
    ++TheStore().batches;
}

// Only the last batch to end writes, and the result of that write is not reported.
RegistryBatch::~RegistryBatch()
{
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    if (--s.batches == 0 && s.Unwritten())
        s.Write();
}

void WriteUnwrittenRegistry()
{
    // Checked before TheStore so that a call after the store was destroyed does not use it.
    if (gStoreGone)
        return;
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    if (s.Unwritten())
        s.Write();
}

// XDG_CONFIG_HOME when absolute, else HOME/.config, else the home folder from the password
// database, else /tmp/.config; HOME=/home/u gives /home/u/.config/kivo/registry.ini.
std::string RegistryFilePath()
{
    std::string base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.config";
    }
    return base + "/kivo/registry.ini";
}

} // namespace platform

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::string path;
    if (!FullPath(key, subKey, path))
        return ERROR_INVALID_HANDLE;
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    // Succeeds also for a key that has no section but has a key below it.
    if (!KeyExists(s.Keys(), path))
        return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(path, access);
    return ERROR_SUCCESS;
}

// Only the full path gets a section; the keys above it then exist through KeyExists. A failed save
// removes the new section again and hands out no handle.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES,
    PHKEY result, LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::string path;
    if (!FullPath(key, subKey, path))
        return ERROR_INVALID_HANDLE;
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    auto& keys = s.Keys();
    bool exists = KeyExists(keys, path);
    if (!exists) {
        keys[path];
        if (!s.Save()) {
            keys.erase(path);
            return ERROR_WRITE_FAULT;
        }
    }
    if (disposition)
        *disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = NewHandle(path, access);
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    OpenKey* k = Opened(key);
    if (!k)
        return ERROR_INVALID_HANDLE;
    // The handle's access from open or create, not the file's permissions, decides this.
    if (!(k->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (size && !data)
        return ERROR_INVALID_PARAMETER;
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    // operator[] makes the section when the key existed only through a key below it.
    Values& values = s.Keys()[k->path];
    const std::string name = valueName ? valueName : "";
    auto old = values.find(name);
    std::optional<Value> previous;
    if (old != values.end()) {
        // Setting the same type and bytes again returns at once without writing the file.
        if (old->second.type == type && old->second.bytes.size() == (data ? size : 0)
            && (!data || std::memcmp(old->second.bytes.data(), data, size) == 0))
            return ERROR_SUCCESS;
        previous = old->second;
    }
    Value& v = values[name];
    v.type = type;
    // A null data pointer stores empty bytes; the check above makes size zero then.
    v.bytes.assign(reinterpret_cast<const char*>(data), data ? size : 0);
    if (!s.Save()) {
        if (previous)
            values[name] = *previous;
        else
            values.erase(name);
        return ERROR_WRITE_FAULT;
    }
    return ERROR_SUCCESS;
}

// With size but no data, *size gets the byte count the value needs; with a buffer too small, *size
// gets that count and ERROR_MORE_DATA is returned: a 10-byte value with room 8 gives 10. A key
// that exists only through a key below it has no values and gives ERROR_FILE_NOT_FOUND.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    OpenKey* k = Opened(key);
    if (!k)
        return ERROR_INVALID_HANDLE;
    if (!(k->access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    auto& keys = s.Keys();
    auto section = keys.find(k->path);
    if (section == keys.end())
        return ERROR_FILE_NOT_FOUND;
    auto it = section->second.find(valueName ? valueName : "");
    if (it == section->second.end())
        return ERROR_FILE_NOT_FOUND;
    const Value& v = it->second;
    if (type)
        *type = v.type;
    if (!size)
        return ERROR_SUCCESS;
    const DWORD needed = static_cast<DWORD>(v.bytes.size());
    const DWORD room = *size;
    *size = needed;
    if (!data)
        return ERROR_SUCCESS;
    if (room < needed)
        return ERROR_MORE_DATA;
    std::memcpy(data, v.bytes.data(), needed);
    return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName)
{
    OpenKey* k = Opened(key);
    if (!k)
        return ERROR_INVALID_HANDLE;
    if (!(k->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    auto& keys = s.Keys();
    auto section = keys.find(k->path);
    if (section == keys.end())
        return ERROR_FILE_NOT_FOUND;
    auto it = section->second.find(valueName ? valueName : "");
    if (it == section->second.end())
        return ERROR_FILE_NOT_FOUND;
    Value previous = it->second;
    // The name is copied before erase, so a failed save can put the value back under it.
    std::string name = it->first;
    section->second.erase(it);
    if (!s.Save()) {
        section->second[name] = previous;
        return ERROR_WRITE_FAULT;
    }
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    OpenKey* k = Opened(key);
    // Closing HKEY_CURRENT_USER does nothing and succeeds.
    if (!k)
        return key == HKEY_CURRENT_USER ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    delete k;
    return ERROR_SUCCESS;
}
