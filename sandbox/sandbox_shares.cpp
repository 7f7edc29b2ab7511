/*
 * Keeps the scenes made for share codes in memory, one store per server, with ids counting up from
 * 5001.
 */
#include "sandbox_shares.h"
#include "clock/clock.h"

#include "sandbox_server.h"

SandboxShares::SandboxShares(SandboxServer &server) : QObject(&server) {}

SandboxShares &SandboxShares::of(SandboxServer &server) {
    // The constructor makes the server the parent, so later calls find the same store and the
    // server deletes it.
    auto *shares = server.findChild<SandboxShares *>(QString(), Qt::FindDirectChildrenOnly);
    return shares ? *shares : *new SandboxShares(server);
}

SandboxShares::Scene &SandboxShares::create(int shareType, QList<int> goodsIds) {
    Scene s;
    s.id = ++lastId_;
    s.shareType = shareType;
    s.goodsIds = std::move(goodsIds);
    s.created = Clock::now();
    return scenes_.insert(s.id, std::move(s)).value();
}

SandboxShares::Scene *SandboxShares::find(int id) {
    const auto it = scenes_.find(id);
    return it == scenes_.end() ? nullptr : &it.value();
}
