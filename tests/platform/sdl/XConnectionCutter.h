#pragma once
// A stand-in for an X server that passes each client's connection
// through to the real server and, once armed, cuts every connection when a
// client sends the request it waits for, before the request reaches the
// server: the client finds its server gone inside that very call, as it
// would if the server ended right then.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace sdltest {

class XConnectionCutter {
public:
    // `display`: the real server's, ":N".
    explicit XConnectionCutter(const std::string& display);
    ~XConnectionCutter();
    XConnectionCutter(const XConnectionCutter&) = delete;
    XConnectionCutter& operator=(const XConnectionCutter&) = delete;

    // What a client puts in DISPLAY to connect through here; empty when no
    // socket could be made.
    const std::string& Display() const { return display_; }
    // From now on, the first request with the major opcode `opcode` cuts.
    void ArmAt(uint8_t opcode) { armed_ = opcode; }
    bool Cut() const { return cut_; }

private:
    void Pass();

    std::string server_;
    std::string display_;
    int listening_ = -1;
    int wake_[2] = { -1, -1 };
    std::atomic<int> armed_ { -1 };
    std::atomic<bool> cut_ { false };
    std::thread passing_;
};

} // namespace sdltest
