// Sends arbitrary bytes as one datagram to the inbox through which the
// user's other programs broadcast registered messages, then takes every
// message from the queue. Only a registered name, its terminator and the two
// words, exactly, make a message, and it carries those words; anything else
// leaves the queue empty.
#include "platform/Backend.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Window.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The longest name a notice can carry: it fills the largest notice with its
// terminator and the two words.
const std::string kLongName(512 - 1 - 16, 'N');
const char* const kNames[] = { "NotifyMarrowfen", "NotifyMarrowfen2", kLongName.c_str() };

struct Inbox {
    std::filesystem::path runtime;
    sockaddr_un address {};
    int out = -1;
    UINT ids[3] = {};

    Inbox()
    {
        // A folder of its own, so that no running game hears the notices.
        char folder[] = "/tmp/notice-inbox-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        runtime = folder;
        setenv("XDG_RUNTIME_DIR", folder, 1);
        platform::UseBackend("headless");
        WNDCLASSA wc {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "NoticeWindow";
        RegisterClassA(&wc);
        if (!CreateWindowExA(0, "NoticeWindow", "n", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                             nullptr))
            std::abort();
        for (int i = 0; i < 3; ++i)
            ids[i] = RegisterWindowMessageA(kNames[i]);
        const std::string path = (runtime / "kivo-windows" / std::to_string(getpid())).string();
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        out = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (out < 0 || access(path.c_str(), F_OK) != 0)
            std::abort();
        Drain();
    }
    ~Inbox()
    {
        close(out);
        platform::ResetWindows();
        std::error_code ec;
        std::filesystem::remove_all(runtime, ec);
    }

    static void Drain()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    static Inbox inbox;
    if (sendto(inbox.out, data, size, 0, reinterpret_cast<const sockaddr*>(&inbox.address), sizeof inbox.address) !=
        ssize_t(size))
        std::abort();

    // What the datagram should give: the registered message its name
    // names, when the two words follow the terminator and nothing else does.
    const uint8_t* end = size ? static_cast<const uint8_t*>(std::memchr(data, 0, size)) : nullptr;
    UINT expected = 0;
    uint64_t words[2] = {};
    if (end && size_t(end - data) + 1 + sizeof words == size) {
        const std::string name(reinterpret_cast<const char*>(data), size_t(end - data));
        for (int i = 0; i < 3; ++i)
            if (name == kNames[i])
                expected = inbox.ids[i];
        std::memcpy(words, end + 1, sizeof words);
    }

    MSG msg;
    int notices = 0;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message < 0xC000)
            continue;
        if (msg.message != expected || uint64_t(msg.wParam) != words[0] || uint64_t(msg.lParam) != words[1])
            std::abort();
        ++notices;
    }
    if (notices != (expected ? 1 : 0))
        std::abort();
    return 0;
}
