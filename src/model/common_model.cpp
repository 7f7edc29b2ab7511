/*
 * Coroutine wrappers that turn calls into server requests and unpack the replies into lists,
 * optionals or bools, keeping no state of their own. Typed reads go through requestEntity, and
 * those that answer a list pass the entity through listOf; the rest build a FetchArgs and look
 * into the raw JSON reply. Backup and restore share longOperation, which holds the loading box for
 * the length of the request. Some requests also carry values read from Firm::data at the moment of
 * the call.
 */
#include "model/common_model.h"

#include "entity/other/backup_list_entity.h"
#include "json/record_io.h"
#include "model/request_entity.h"
#include "network/dio_utils.h"
#include "util/audio_util.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/toast.h"
#include "util/ui_service.h"

#include <type_traits>

namespace {

using Map = nlohmann::ordered_json;

// The return type comes from the entity's own data member, so one helper serves entities with
// different list types. A missing entity and an entity without data both give an empty list, so a
// caller that must tell failure from emptiness has to test the entity first, as fetchBlockList
// does.
template <class E>
auto listOf(const std::optional<E> &e) -> std::remove_cvref_t<decltype(*e->data)> {
    if (e && e->data)
        return *e->data;
    return {};
}

// A long server operation under the loading box: no time-out, and the box goes
// away however it ends (a refusal is shown after it, for as long as usual).
QCoro::Task<bool> longOperation(QString loading, QString url, Map body) {
    UiService::showLoading(loading);
    // The client's own failure toast is switched off because this function shows the message
    // itself, once the box is closed.
    FetchArgs args{.method = Method::POST,
                   .url = url,
                   .postParam = std::move(body),
                   .limitTimeOut = false,
                   .toastFailure = false};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    UiService::closeLoading();
    // A failure without a message, or with an empty one, shows no toast; the caller then learns of
    // it from the false result alone.
    if (reply.failure && !reply.failure->msg.value_or(QString()).isEmpty())
        Toast::show(*reply.failure->msg, {.duration = 5000});
    co_return reply.ok();
}

} // namespace

QCoro::Task<QList<HelpData>> CommonModel::getHelpList(HelpQuery query) {
    QueryParams params;
    // An absent filter and an empty one are treated alike: the key is left out of the query
    // instead of being sent blank.
    if (query.searchStr && !query.searchStr->isEmpty())
        params.set(QStringLiteral("q"), *query.searchStr);
    if (query.typeName && !query.typeName->isEmpty())
        params.set(QStringLiteral("type_name"), *query.typeName);
    auto reply = requestEntity<HelpEntity>(QStringLiteral("other/help/list"), params);
    const auto e = co_await reply;
    co_return listOf(e);
}

QCoro::Task<std::optional<QList<BlockData>>> CommonModel::fetchBlockList() {
    const QueryParams params{{QStringLiteral("user_id"), Firm::data.userId},
                             {QStringLiteral("trade_id"), Firm::data.tradeId.raw()}};
    auto reply = requestEntity<BlockEntity>(QStringLiteral("home/block/list"), params);
    const auto e = co_await reply;
    // A reply without a return code counts as -1 and so as a failure. Code 0 or above passes, and
    // if such a reply has no data, listOf below makes it an empty list, which is a valid answer
    // and not none.
    if (!e || e->retCode.value_or(-1) < 0)
        co_return std::nullopt;
    co_return listOf(e);
}

QCoro::Task<QList<BlockData>> CommonModel::loadBlockList() {
    auto fetching = fetchBlockList();
    // Flattens the none of a failed call into an empty list, for callers that need not know the
    // difference.
    co_return (co_await fetching).value_or(QList<BlockData>());
}

QCoro::Task<QList<SysAdData>> CommonModel::loadAdList() {
    auto reply = requestEntity<SysAdEntity>(QStringLiteral("home/block/ad"));
    const auto e = co_await reply;
    co_return listOf(e);
}

QCoro::Task<std::optional<QString>> CommonModel::buildPageAcCode(QString pagePath, std::optional<int> ownerId) {
    Map body;
    body["page_path"] = pagePath.toStdString();
    if (ownerId)
        body["owner_id"] = *ownerId;
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("mina/share/page"), .postParam = std::move(body)};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    const Map *data = replyData(reply);
    // The request has succeeded by now, so data that is absent or not a string gives the empty
    // name, while none is kept for the failure above.
    co_return data && data->is_string() ? QString::fromStdString(data->get<std::string>()) : QString();
}

QCoro::Task<std::optional<Json>> CommonModel::buildGoodsAcCode(QList<int> goodsIds, QString sceneId) {
    QueryParams params{{QStringLiteral("owner_id"), Firm::data.ownerId}, {QStringLiteral("scene_id"), sceneId}};
    // The number of goods picks the form of the request. No id or one id goes as share_type 1 with
    // goods_id; two or more go as share_type 2 with a comma-joined list, so ids 3 and 7 send
    // goods_id_list "3,7".
    if (goodsIds.size() < 2) {
        params.set(QStringLiteral("share_type"), 1);
        // QList::first() needs a non-empty list, hence the test before it; with no goods an empty
        // optional is set.
        params.set(QStringLiteral("goods_id"), goodsIds.isEmpty() ? std::optional<int>() : goodsIds.first());
    } else {
        QStringList ids;
        for (int id : goodsIds)
            ids.append(QString::number(id));
        params.set(QStringLiteral("share_type"), 2);
        params.set(QStringLiteral("goods_id_list"), ids.join(QLatin1Char(',')));
    }
    // A POST whose parameters travel in the query, not in a body.
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("mina/share/goods"), .getParam = std::move(params)};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    const Map *data = replyData(reply);
    // The data is copied out as a whole, because the pointer refers into the reply, which ends
    // with this coroutine. Data of any other kind than an object gives none.
    co_return data && data->is_object() ? std::optional<Json>(*data) : std::nullopt;
}

QCoro::Task<QStringList> CommonModel::getBackupList() {
    auto reply = requestEntity<BackupListEntity>(QStringLiteral("sys/firm/get_backup"));
    const auto e = co_await reply;
    co_return listOf(e);
}

QCoro::Task<bool> CommonModel::backupDb() {
    const QString code = Firm::data.code.raw().value_or(QString());
    Map body;
    // The suffix is the last four characters of the firm's code, so "AB12345" sends "2345". A
    // shorter code is sent whole, and a missing one as "".
    body["suffix"] = code.right(4).toStdString();
    auto running = longOperation(QStringLiteral("正在备份数据，请稍后..."), QStringLiteral("sys/firm/backup"),
                                 std::move(body));
    co_return co_await running;
}

QCoro::Task<bool> CommonModel::RestoreDb(QString backupName) {
    Map body;
    body["file_name"] = backupName.toStdString();
    auto running = longOperation(QStringLiteral("正在还原数据，请稍后..."), QStringLiteral("sys/firm/restore"),
                                 std::move(body));
    co_return co_await running;
}

QCoro::Task<std::optional<LogisticsData>> CommonModel::loadLogistics(QString courierNumber) {
    const QueryParams params{{QStringLiteral("code"), courierNumber}};
    auto asking = requestEntity<LogisticsEntity>(QStringLiteral("base/cloud/logistics"), params);
    const auto e = co_await asking;
    // No entity and an entity without data both come back as none.
    co_return e ? e->data : std::nullopt;
}

QCoro::Task<std::optional<GoodsListData>> CommonModel::getCloudGoods(QString barcode, bool silent) {
    std::optional<GoodsListData> out;
    // Length and prefix decide whether the server is asked at all: "6901234567892" is looked up,
    // while a 12-character code makes no request and leaves the result none.
    if (barcode.size() == 13 && barcode.startsWith(QLatin1String("69"))) {
        // A failure stays silent: the barcode is looked up elsewhere next.
        FetchArgs args{.url = QStringLiteral("base/cloud/goods"),
                       .getParam = QueryParams{{QStringLiteral("barcode"), barcode}},
                       .toastFailure = false};
        const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
        std::optional<Map> data;
        if (const Map *d = replyData(reply); d && d->is_object())
            data = *d;
        // Dereferences data without a test, so it may be called only once data is known to be set.
        // An absent key and a JSON null both give none; a value that is not a string is turned
        // into its JSON text, so a price of 12.5 reads as "12.5".
        const auto text = [&data](const char *key) -> std::optional<QString> {
            auto it = data->find(key);
            if (it == data->end() || it->is_null())
                return std::nullopt;
            return it->is_string() ? QString::fromStdString(it->get<std::string>())
                                   : QString::fromStdString(it->dump());
        };
        // The order matters, since text() needs data. An entry without a picture counts as not
        // found, even when it has a name and a price.
        if (data && text("img")) {
            GoodsListData g;
            g.barcode = text("code");
            g.name = text("goodsName");
            g.photo = text("img").value_or(QString());
            g.defPrice = strToDouble(text("price").value_or(QString()));
            g.comment = text("remark");
            out = g;
        }
    }
    // The error sound also plays for a barcode that failed the test above and was never sent.
    if (!silent)
        AudioUtil::playAssetSound(out ? QStringLiteral("ok.wav") : QStringLiteral("error.wav"));
    co_return out;
}
