#include "support/test_sandbox.h"

#include "util/app_config.h"

SandboxServer::Options TestSandbox::options() {
    return {QStringLiteral("kelvoSandboxSalt"), QStringLiteral("kelvoSandboxKey1"), QStringLiteral("kelvoSandboxIv01"),
            true};
}

TestSandbox::TestSandbox() : server_(std::make_unique<SandboxServer>(options())) {
    server_->listen(QHostAddress::LocalHost, 0);
    AppConfig &c = AppConfig::current();
    c.apiHost = server_->hostUrl();
    c.cosBucketHost = server_->hostUrl();
    c.cosDeliveryHost = server_->hostUrl();
    c.signSalt = options().signSalt;
    c.aesKey = options().aesKey;
    c.aesIv = options().aesIv;
}

TestSandbox::~TestSandbox() = default;
