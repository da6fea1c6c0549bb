/*
 * Splits, joins and resolves path strings in which both '\' and '/' count as separators, creates
 * folder chains on disk, and keeps one process-wide data folder. Disk calls go through
 * platform::DiskPath, while GetPathFrom and GetFullPath work on the strings alone. The data folder
 * lives in a function-local static behind a mutex, so GetAppDataFolder and SetAppDataFolder may be
 * called from any thread.
 */
#include "framework/core/Paths.h"

#include "platform/Paths.h"

#include <cerrno>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Kivo {
namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The mutex guards path, which is only read and written through GetAppDataFolder and
// SetAppDataFolder while it is held.
struct DataFolder {
    std::mutex mutex;
    std::string path;
};

DataFolder& GetDataFolder()
{
    // Built on first use, so it is ready even when a path is set from another static initialiser.
    static DataFolder folder;
    return folder;
}

} // namespace

std::string GetFileName(const std::string& path, bool noExtension)
{
    size_t slash = path.find_last_of("\\/");
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (noExtension) {
        size_t dot = path.find_last_of('.');
        // A dot counts only after the last separator, so "a.b/c" gives "c" and "x.tar.gz" gives
        // "x.tar".
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            return path.substr(start, dot - start);
    }
    return path.substr(start);
}

std::string GetFileDir(const std::string& path, bool withSlash)
{
    size_t slash = path.find_last_of("\\/");
    // With no separator there is no folder part, and the result is empty.
    if (slash == std::string::npos)
        return {};
    return path.substr(0, withSlash ? slash + 1 : slash);
}

std::string RemoveTrailingSlash(const std::string& path)
{
    if (!path.empty() && IsSeparator(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

std::string AddTrailingSlash(const std::string& path, bool backslash)
{
    if (path.empty() || IsSeparator(path.back()))
        return path;
    return path + (backslash ? '\\' : '/');
}

bool MakeDirectories(const std::string& path)
{
    // Holds the errno of the first folder that failed for a reason other than EEXIST; later
    // failures, usually a missing parent, never replace it.
    int refused = 0;
    const auto make = [&](const std::string& folder) {
        if (mkdir(platform::DiskPath(folder).c_str(), 0755) != 0 && errno != EEXIST && !refused)
            refused = errno;
    };
    // Each separator past index 0 ends one prefix to create, so "a/b/c" makes "a" and "a/b" before
    // the full path, and a leading root is never attempted.
    for (size_t i = 0; i < path.size(); ++i)
        if (IsSeparator(path[i]) && i > 0)
            make(path.substr(0, i));
    if (path.empty())
        return true;
    make(path);
    struct stat info {};
    // Success is judged by what stat finds at the end rather than by the mkdir results, so a
    // folder that already existed counts.
    const bool there = stat(platform::DiskPath(path).c_str(), &info) == 0;
    if (there && S_ISDIR(info.st_mode))
        return true;
    if (refused)
        errno = refused;
    else if (there)
        errno = ENOTDIR;
    return false;
}

std::string GetCurrentDir()
{
    std::vector<char> buffer(256);
    // getcwd reports ERANGE while the buffer is too small, so the size doubles (256, 512, ...)
    // until it fits; any other error gives an empty string.
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string GetPathFrom(const std::string& relPath, const std::string& dir)
{
    // A second character ':' (a drive letter) or a leading separator marks an absolute path.
    if ((relPath.size() >= 2 && relPath[1] == ':') || (!relPath.empty() && IsSeparator(relPath[0])))
        return relPath;

    char sep = (relPath.find('\\') != std::string::npos || dir.find('\\') != std::string::npos) ? '\\' : '/';
    std::string drive;
    std::string base = dir;
    if (base.size() >= 2 && base[1] == ':') {
        drive = base.substr(0, 2);
        base.erase(0, 2);
    }
    if (!base.empty() && !IsSeparator(base.back()))
        base += sep;

    std::string rest = relPath;
    // Each pass takes the text before the next separator as a component; e.g. "../b/c.txt" against
    // "/x/y" drops "y" and adds "b", giving "/x/b/c.txt".
    for (size_t cut; (cut = rest.find_first_of("\\/")) != std::string::npos; rest.erase(0, cut + 1)) {
        std::string component = rest.substr(0, cut);
        if (component.empty() || component == ".")
            continue;
        if (component != "..") {
            base += component + sep;
            continue;
        }
        // base is empty or ends in a separator; its last component lies
        // between that separator and the one before it.
        size_t prev = base.size() < 2 ? std::string::npos : base.find_last_of("\\/", base.size() - 2);
        std::string last = base.substr(prev == std::string::npos ? 0 : prev + 1);
        // A ".." that cannot climb, because base is empty or already ends in "..", is kept.
        if (base.empty() || last == "../" || last == "..\\") {
            base += std::string("..") + sep;
        } else if (base.size() > 1) {
            // A root ("/") has nothing above it and stays.
            base.erase(prev == std::string::npos ? 0 : prev + 1);
        }
    }

    // Whatever follows the last separator is appended as it stands, and every separator is then
    // rewritten to sep.
    std::string result = drive + base + rest;
    for (char& c : result)
        if (IsSeparator(c))
            c = sep;
    return result;
}

std::string GetFullPath(const std::string& relPath)
{
    return GetPathFrom(relPath, GetCurrentDir());
}

std::string GetAppDataFolder()
{
    DataFolder& f = GetDataFolder();
    std::lock_guard lock(f.mutex);
    return f.path;
}

void SetAppDataFolder(const std::string& path)
{
    DataFolder& f = GetDataFolder();
    std::lock_guard lock(f.mutex);
    f.path = path;
    // The stored folder always ends in a separator unless it is empty, so callers can append a
    // file name directly.
    if (!path.empty() && !IsSeparator(path.back()))
        f.path += '\\';
}

// Always reports success; the path is ignored.
bool GrantFullAccess(const std::string&)
{
    return true;
}

} // namespace Kivo
