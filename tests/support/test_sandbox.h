#pragma once

#include "sandbox_server.h"

#include <memory>

class SandboxCos;

// The sandbox service started in-process on 127.0.0.1 with a free port, and
// the client's settings and its HTTP client pointed at it. Test hooks are on.
class TestSandbox {
public:
    TestSandbox();
    ~TestSandbox();

    SandboxServer &server() { return *server_; }
    QString hostUrl() const { return server_->hostUrl(); }
    // The bucket and delivery host.
    SandboxCos &cos();

    static SandboxServer::Options options();
    // The demo firm the next sandbox serves ("large", …; "" the garment shop), taken by it.
    inline static QString nextFirm{};

private:
    std::unique_ptr<SandboxServer> server_;
};
