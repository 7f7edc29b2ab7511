/*
 * Supplies tests with a signed-in sandbox and what they feed it: pictures encoded in memory, files
 * in a temporary directory, and a blocking fetch from the delivery host. `Firm::data` is global,
 * so each `SignedIn` fills in its fields again after signing in.
 */
#pragma once

#include "network/net_fixture.h"
#include "network/plain_http.h"
#include "sandbox_cos.h"
#include "support/test_sandbox.h"
#include "support/ui_recorder.h"
#include "util/firm.h"
#include "util/ui_service.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace mediatest {

// The signed-in garment shop (firm 10001) against a fresh sandbox.
struct SignedIn {
    TestSandbox sandbox;
    SignedIn() {
        nettest::signIn(sandbox);
        Firm::data.firmId = 10001;
        Firm::data.userId = 7;
        Firm::data.ownerId = 31;
        Firm::data.tradeId = 2;
        // The last four digits reappear as the backup suffix "5678" in tst_common_model.cpp.
        Firm::data.code = QStringLiteral("13800005678");
    }
    SandboxCos &cos() { return sandbox.cos(); }
    int requests(const QString &path) { return nettest::countRequests(sandbox, path); }
    // Searches from the newest request back and gives null when none matches. The pointer leads
    // into the server's own list, so read it before sending more.
    const SandboxRequest *last(const QString &path) {
        const auto &all = sandbox.server().requests();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->path == path)
                return &*it;
        return nullptr;
    }
};

inline QByteArray png(QColor colour, QSize size = {6, 4}) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

inline QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// What the delivery host gives for an address.
inline PlainReply fetch(const QString &url) { return QCoro::waitFor(PlainHttp::get(QUrl(url))); }

using ::UiRecorder;

} // namespace mediatest
