// pakbuild [-C ROOT] [-l LIST] OUTPUT.pak [PATH...]
// Packs the files and folders PATH (and those named one per line in LIST),
// given relative to ROOT (default: the working folder), into OUTPUT.pak.
// Entry names are the paths relative to ROOT with '\' separators.
#include "platform/ReplaceFile.h"
#include "tools/Usage.h"
#include "tools/pakbuild/PakWriter.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const tools::Usage usage("pakbuild", "[-C ROOT] [-l LIST] OUTPUT.pak [PATH...]\n");
    if (usage.Help(argc, argv))
        return 0;
    std::string root;
    std::string output;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // -C and -l each take the next argument; as the last argument they are a usage error.
        if ((arg == "-C" || arg == "-l") && i + 1 == argc)
            return usage.Error(arg + " needs a value");
        if (arg == "-C") {
            // A later -C replaces an earlier one. The root is used only after all arguments are
            // read, so it applies to every path, wherever it appears.
            root = argv[++i];
        } else if (arg == "-l") {
            std::ifstream list(argv[++i]);
            if (!list) {
                std::fprintf(stderr, "pakbuild: cannot read the list '%s'\n", argv[i]);
                return 1;
            }
            for (std::string line; std::getline(list, line);) {
                // The trailing carriage return is dropped so that lists with CRLF line endings
                // work; blank lines are skipped.
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (!line.empty())
                    paths.push_back(line);
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage.Error("unknown option " + arg);
        } else if (output.empty()) {
            output = arg;
        } else {
            paths.push_back(arg);
        }
    }
    if (output.empty())
        return usage.Error("no OUTPUT.pak given");
    if (paths.empty())
        return usage.Error("no PATH to pack");

    std::vector<pakbuild::PakEntry> entries;
    std::string error;
    if (!pakbuild::CollectEntries(root, paths, entries, error, output)) {
        std::fprintf(stderr, "pakbuild: %s\n", error.c_str());
        return 1;
    }
    std::string pak = pakbuild::BuildPak(entries);
    // The whole pak is built in memory first, so nothing is written when collecting the entries
    // fails.
    if (!platform::ReplaceFile(output, pak.data(), pak.size(), &error)) {
        std::fprintf(stderr, "pakbuild: %s\n", error.c_str());
        return 1;
    }
    std::printf("pakbuild: %zu entries, %zu bytes -> %s\n", entries.size(), pak.size(), output.c_str());
    return 0;
}
