#include "support/test_sandbox.h"

#include "network/dio_utils.h"
#include "sandbox_cos.h"
#include "util/app_config.h"

SandboxServer::Options TestSandbox::options() {
    return {QStringLiteral("kelvoSandboxSalt"), QStringLiteral("kelvoSandboxKey1"), QStringLiteral("kelvoSandboxIv01"),
            true};
}

namespace {
SandboxServer::Options optionsOfNext() {
    SandboxServer::Options o = TestSandbox::options();
    o.firm = std::exchange(TestSandbox::nextFirm, QString());
    return o;
}
} // namespace

TestSandbox::TestSandbox() : server_(std::make_unique<SandboxServer>(optionsOfNext())) {
    server_->listen(QHostAddress::LocalHost, 0);
    AppConfig &c = AppConfig::current();
    c.apiHost = server_->hostUrl();
    // The object store (bucket and delivery host) listens apart, as the real one does.
    SandboxCos &cos = SandboxCos::of(*server_);
    cos.listen(QHostAddress::LocalHost, 0);
    c.cosBucketHost = cos.hostUrl();
    c.cosDeliveryHost = cos.hostUrl();
    c.signSalt = options().signSalt;
    c.aesKey = options().aesKey;
    c.aesIv = options().aesIv;
    // The client's one HTTP client outlives each sandbox: point it at this one.
    DioUtils::instance().getDio().options().baseUrl = c.apiHost + QStringLiteral("globle_zone/v1/");
}

TestSandbox::~TestSandbox() = default;

SandboxCos &TestSandbox::cos() { return SandboxCos::of(*server_); }
