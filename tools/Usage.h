#pragma once
// The command-line tools answer alike: `--help` prints the usage to standard
// output and succeeds; a command line the tool cannot use is refused with
// what is wrong with it and the usage, on standard error, and exit code 2.
#include <cstdio>
#include <cstring>
#include <string>

namespace tools {

class Usage {
public:
    // `text` follows "usage: NAME " on the usage's first line.
    constexpr Usage(const char* name, const char* text) : mName(name), mText(text) {}

    // True when an argument is --help; the usage has been printed then.
    bool Help(int argc, char** argv) const
    {
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--help") == 0) {
                Print(stdout);
                return true;
            }
        }
        return false;
    }

    // Says what is wrong ("NAME: why"), prints the usage as an error and
    // gives the exit code for it.
    int Error(const std::string& why) const
    {
        std::fprintf(stderr, "%s: %s\n", mName, why.c_str());
        Print(stderr);
        return 2;
    }

private:
    void Print(std::FILE* to) const { std::fprintf(to, "usage: %s %s", mName, mText); }

    const char* mName;
    const char* mText;
};

// What is wrong with a command line that takes exactly `count` arguments
// and no option (`what` names the arguments), or "" when nothing is.
inline std::string WrongArguments(int argc, char** argv, int count, const char* what)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-' && argv[i][1] != 0)
            return std::string("unknown option ") + argv[i];
    if (argc - 1 < count)
        return std::string(what) + " are needed";
    if (argc - 1 > count)
        return std::string("unexpected argument ") + argv[count + 1];
    return "";
}

} // namespace tools
