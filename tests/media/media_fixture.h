#pragma once

#include "network/net_fixture.h"
#include "network/plain_http.h"
#include "sandbox_cos.h"
#include "support/test_sandbox.h"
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
        Firm::data.code = QStringLiteral("13800005678");
    }
    SandboxCos &cos() { return sandbox.cos(); }
    int requests(const QString &path) { return nettest::countRequests(sandbox, path); }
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

// Answers the pickers with files chosen beforehand and remembers what was asked.
class UiRecorder : public UiPresenter {
public:
    UiRecorder() : previous_(UiService::presenter()) { UiService::setPresenter(this); }
    ~UiRecorder() override { UiService::setPresenter(previous_); }

    QCoro::Task<QStringList> openFiles(OpenFilesArgs args) override {
        asked.append(args);
        // A copy: g++ 12 moves a member named in co_return.
        co_return QStringList(chosen);
    }
    QCoro::Task<std::optional<QString>> saveFile(QString suggestedName, QString) override {
        suggested.append(suggestedName);
        co_return std::optional<QString>(savePath);
    }
    QCoro::Task<> showTips(QString title, QString content) override {
        tips.append(title + QLatin1Char('|') + content);
        co_return;
    }
    void showLoading(const QString &title) override { loading.append(title); }
    void closeLoading() override { ++closedLoading; }
    QCoro::Task<bool> confirm(QString) override { co_return false; }

    QStringList chosen;
    std::optional<QString> savePath;
    QList<OpenFilesArgs> asked;
    QStringList suggested, tips, loading;
    int closedLoading = 0;

private:
    UiPresenter *previous_;
};

} // namespace mediatest
