/*
 * Sends a chosen Excel file to the server for import and reports the outcome, once for goods and
 * once for customers or suppliers. Both entry points read the file, show a loading box, await
 * excel_upload::send and then branch on its Reply: unanswered, refused or accepted. An accepted
 * reply whose code is 1 or more means that many rows failed; the outcome dialog then offers to
 * save them, and saveRefusedRows decodes the workbook the server returned as base64.
 */
#include "model/excel/excel_model.h"

#include "network/dio_utils.h"
#include "util/file_share.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/toast.h"
#include "util/ui_service.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace excel_upload {

// Stays at its defaults if neither callback ran, which callers detect through answered. On an
// accepted reply, code is the number of rows that failed.
struct Reply {
    bool answered = false;
    bool refused = false;
    int code = 0;
    QString msg;
    QByteArray data;
};

// The chosen file's name and bytes; none when nothing usable was chosen.
struct Picked {
    QString name;
    QByteArray bytes;
};

QCoro::Task<Reply> send(Picked file, QString url, QueryParams params) {
    FormData form;
    form.files.append({.name = QStringLiteral("file"), .fileName = file.name, .bytes = std::move(file.bytes)});
    // Both callbacks and this coroutine write to or read from the same Reply; shared ownership
    // keeps it valid for as long as either callback exists.
    auto reply = std::make_shared<Reply>();
    auto onErr = [reply](std::optional<int> code, std::optional<QString> msg) {
        reply->answered = true;
        reply->refused = true;
        // A refusal without a code becomes -1, whereas an accepted reply without one becomes 0,
        // meaning no failed rows.
        reply->code = code.value_or(-1);
        reply->msg = msg.value_or(QString());
    };
    auto onOk = [reply](std::optional<nlohmann::ordered_json> data, std::optional<QString> msg, std::optional<int> code) {
        reply->answered = true;
        reply->code = code.value_or(0);
        reply->msg = msg.value_or(QString());
        // The payload is taken only if the answer is an object with a string under "data".
        // Otherwise data stays empty, and saveRefusedRows reports that if the user asks for the
        // file.
        if (data && data->is_object())
            if (const auto it = data->find("data"); it != data->end() && it->is_string())
                reply->data = QByteArray::fromStdString(it->get<std::string>());
    };
    UploadArgs args{.params = std::move(params)};
    auto uploading = DioUtils::instance().uploadFile<nlohmann::ordered_json>(std::move(form), onErr, onOk, url,
                                                                              std::move(args));
    co_await uploading;
    co_return *reply;
}

QString sixDigitName(const QString &stem) { return stem + randomNumStr() + QStringLiteral(".xlsx"); }

} // namespace excel_upload

// Both parameters are taken by value because onSave starts this coroutine without awaiting it, so
// the frame needs its own copies.
QCoro::Task<> ExcelModel::saveRefusedRows(QByteArray base64, QString fileStem) {
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    // Empty input decodes without error to zero bytes, so it needs its own test besides the strict
    // decoding.
    if (!decoded || base64.isEmpty()) {
        Toast::show(QStringLiteral("文件生成失败：服务器返回的不是有效的excel数据"));
        co_return;
    }
    // With no caller awaiting the task started by onSave, an exception that left this coroutine
    // would reach nobody; the user is told here instead.
    try {
        auto sharing = FileShare::shareBytesFile(*decoded, excel_upload::sixDigitName(fileStem),
                                                 QString::fromLatin1(kMimeType), fileStem);
        co_await sharing;
    } catch (const std::exception &e) {
        Toast::show(QStringLiteral("文件保存失败：") + QString::fromUtf8(e.what()));
    }
}

// Returns false when nothing was sent (no usable file, question declined, file unreadable) and
// true once an upload was tried, even if it was refused or went unanswered.
QCoro::Task<bool> ExcelModel::uploadExcelGoods() {
    OpenFilesArgs ask{.kind = FileKind::any};
    auto picking = UiService::openFiles(std::move(ask));
    const QStringList chosen = co_await picking;
    const QFileInfo info(chosen.value(0));
    // A cancelled choice, a path that is not a regular file and a file of zero bytes all end up as
    // size 0 and share one message.
    const qint64 size = chosen.isEmpty() || !info.isFile() ? 0 : info.size();
    if (size == 0) {
        auto tips = UiService::showTips(QString(), QStringLiteral("文件为空，无法导入"));
        co_await tips;
        co_return false;
    }
    // The estimate uses integer division, so 240000 bytes reads as 2~3 minutes. Starting at 80000
    // keeps the upper figure at 1 or more.
    if (size >= 80000) {
        auto asking = UiService::confirm(QStringLiteral("上传商品大约需要%1~%2分钟，确认继续吗？")
                                             .arg(size / 120000)
                                             .arg(size / 80000));
        if (!co_await asking)
            co_return false;
    }
    QFile f(info.filePath());
    if (!f.open(QIODevice::ReadOnly)) {
        Toast::show(QStringLiteral("无法读取文件：") + info.fileName());
        co_return false;
    }
    excel_upload::Picked file{.name = info.fileName(), .bytes = f.readAll()};
    UiService::showLoading(QStringLiteral("正在导入数据，请稍后"));
    QueryParams params{{QStringLiteral("owner_id"), Firm::data.ownerId}};
    auto sending = excel_upload::send(std::move(file), QStringLiteral("other/upload/goods_excel"), std::move(params));
    const excel_upload::Reply reply = co_await sending;
    // Closed ahead of the branches below, since each of them returns or opens a dialog.
    UiService::closeLoading();
    if (!reply.answered)
        co_return true; // the client's toast told the failure
    if (reply.refused) {
        auto tips = UiService::showTips(QStringLiteral("提示"), QStringLiteral("货品导入失败！\n") + reply.msg);
        co_await tips;
        co_return true;
    }
    UploadOutcomeArgs outcome{.summary = QStringLiteral("已完成导入，") + reply.msg
                                         + QStringLiteral("，请到货品资料模块中查看导入的货品")};
    // The save button's text and action are set only when rows failed, for example code 3 for
    // three rejected goods.
    if (reply.code >= 1) {
        outcome.failure = QStringLiteral("有%1个货品导入失败，\n系统已为你生成了excel文件及失败原因，可下载查看，修改后，重新导入.")
                              .arg(reply.code);
        outcome.saveText = QStringLiteral("查看未导入货品列表");
        outcome.backText = QStringLiteral("返回");
        // The payload is copied into the closure because the dialog can outlive this coroutine and
        // its reply.
        outcome.onSave = [data = reply.data] { saveRefusedRows(data, QStringLiteral("未导入货品列表")); };
    }
    // The outcome stays open on its own; the upload is done.
    auto showing = UiService::showUploadOutcome(std::move(outcome));
    Q_UNUSED(showing);
    co_return true;
}

// Unlike the goods upload, this returns nothing, asks no question about large files and ends
// silently when no file can be opened.
QCoro::Task<> ExcelModel::uploadExcelTp(QString title) {
    OpenFilesArgs ask{.kind = FileKind::any};
    auto picking = UiService::openFiles(std::move(ask));
    const QStringList chosen = co_await picking;
    UiService::showLoading(QStringLiteral("正在导入数据，请稍后"));
    const QFileInfo info(chosen.value(0));
    QFile f(info.filePath());
    // The order matters: open() is tried only on an existing regular file. The loading box is
    // already up here, so this early exit has to close it.
    if (chosen.isEmpty() || !info.isFile() || !f.open(QIODevice::ReadOnly)) {
        UiService::closeLoading();
        co_return;
    }
    excel_upload::Picked file{.name = info.fileName(), .bytes = f.readAll()};
    // Any title other than 客户 is sent to the supplier address.
    const QString url = title == QStringLiteral("客户") ? QStringLiteral("other/upload/customer_excel")
                                                        : QStringLiteral("other/upload/supplier_excel");
    auto sending = excel_upload::send(std::move(file), url, QueryParams());
    const excel_upload::Reply reply = co_await sending;
    UiService::closeLoading();
    if (!reply.answered)
        co_return;
    if (reply.refused) {
        auto tips = UiService::showTips(QStringLiteral("提示"), title + QStringLiteral("导入失败！\n") + reply.msg);
        co_await tips;
        co_return;
    }
    UploadOutcomeArgs outcome{.summary = QStringLiteral("已完成导入，") + reply.msg + QStringLiteral("。请到") + title
                                         + QStringLiteral("资料模块中查看导入的货品")};
    if (reply.code >= 1) {
        outcome.failure =
            QStringLiteral("有%1个往来单位导入失败，\n系统已为你生成了excel文件及失败原因，可下载查看，修改后，重新导入.")
                .arg(reply.code);
        outcome.saveText = QStringLiteral("查看未导入往来单位列表");
        const QString stem = QStringLiteral("未导入") + title + QStringLiteral("列表");
        // The stem is captured along with the data, because title also belongs to this coroutine's
        // frame.
        outcome.onSave = [data = reply.data, stem] { saveRefusedRows(data, stem); };
    }
    auto showing = UiService::showUploadOutcome(std::move(outcome));
    Q_UNUSED(showing);
}
