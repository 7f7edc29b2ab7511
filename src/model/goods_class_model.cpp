/*
 * Reads and changes the goods classes through one service path, where the HTTP method chooses the
 * action; only topClass uses another path. The reads share fetchClasses and differ just in their
 * query. editClass and topClass go through send, which reduces the answer to accepted or not,
 * while addClass and delClass call the client directly because they need the reply or its message,
 * and they turn the standard toast off. No classes are kept here, so a change is seen only by
 * reading again.
 */
#include "model/goods_class_model.h"

#include "network/dio_utils.h"
#include "util/ui_service.h"

namespace {

const QString kList = QStringLiteral("base/goods_class/list");

// A GET of the class list; the reply's classes, empty after a failure.
QCoro::Task<QList<GoodsClassData>> fetchClasses(std::optional<QueryParams> query) {
    FetchArgs args{.url = kList, .getParam = std::move(query)};
    const auto reply = co_await DioUtils::instance().fetch<GoodsClassEntity>(std::move(args));
    co_return reply.payload().value_or(QList<GoodsClassData>());
}

// A change whose answer nobody reads; a refusal goes to the client's toast.
// True when the service accepted it; a refusal shows the standard toast.
QCoro::Task<bool> send(Method method, QString url, nlohmann::ordered_json body) {
    bool accepted = false;
    // The callback writes to a local of this coroutine, which lives on while the request is
    // awaited. If the callback does not run, the result stays false.
    RequestArgs<> args{.method = method,
                       .url = std::move(url),
                       .postParam = std::move(body),
                       .onSuccess = [&accepted](std::optional<nlohmann::ordered_json>, int) { accepted = true; }};
    co_await DioUtils::instance().requestNetwork<>(std::move(args));
    co_return accepted;
}

} // namespace

QCoro::Task<QList<GoodsClassData>> GoodsClassModel::loadList(std::optional<int> parId) {
    // No parent leaves par_id out altogether, which differs from sending 0: loadItemList(0) asks
    // for the top level alone.
    std::optional<QueryParams> query;
    if (parId)
        query = QueryParams{{QStringLiteral("par_id"), *parId}};
    auto loading = fetchClasses(std::move(query));
    co_return co_await loading;
}

QCoro::Task<QList<GoodsClassData>> GoodsClassModel::loadItemList(int parId) {
    auto loading = fetchClasses(QueryParams{{QStringLiteral("par_id"), parId}});
    co_return co_await loading;
}

QCoro::Task<std::optional<GoodsClassData>> GoodsClassModel::getClass(int id) {
    auto loading = fetchClasses(QueryParams{{QStringLiteral("id"), id}});
    const QList<GoodsClassData> found = co_await loading;
    // A failed call ends here as well, since fetchClasses turns it into an empty list.
    if (found.isEmpty())
        co_return std::nullopt;
    co_return found.first();
}

QCoro::Task<std::optional<GoodsClassData>> GoodsClassModel::addClass(int parId, QString name,
                                                                      std::optional<int> currId) {
    nlohmann::ordered_json body;
    body["par_id"] = parId;
    // The key is sent even without a sibling, as JSON null: parent 3 and name "A" give
    // {"par_id":3,"curr_id":null,"name":"A","ret_value":true}.
    body["curr_id"] = currId ? nlohmann::ordered_json(*currId) : nlohmann::ordered_json();
    body["name"] = name.toStdString();
    body["ret_value"] = true;
    // With the toast off, the failure is shown once, in the dialog below.
    FetchArgs args{.method = Method::POST, .url = kList, .postParam = std::move(body), .toastFailure = false};
    const auto reply = co_await DioUtils::instance().fetch<GoodsClassEntity>(std::move(args));
    if (reply.failure) {
        // Runs on by itself: the caller learns of the failure from the empty result.
        auto tips = UiService::showTips(QString(), reply.failure->msg.value_or(QString()));
        Q_UNUSED(tips);
    }
    const auto list = reply.payload();
    if (list && !list->isEmpty())
        co_return list->first();
    co_return std::nullopt;
}

QCoro::Task<bool> GoodsClassModel::editClass(int id, QString name) {
    nlohmann::ordered_json body;
    body["id"] = id;
    body["name"] = name.toStdString();
    auto sending = send(Method::PUT, kList, std::move(body));
    co_return co_await sending;
}

QCoro::Task<QString> GoodsClassModel::delClass(int id) {
    nlohmann::ordered_json body;
    body["id"] = id;
    FetchArgs args{.method = Method::DELETE, .url = kList, .postParam = std::move(body), .toastFailure = false};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    if (!reply.failure)
        co_return QString();
    const QString msg = reply.failureText();
    // An empty string tells the caller that the delete worked, so a failure without a message
    // needs a text of its own.
    co_return msg.isEmpty() ? QStringLiteral("删除失败！") : msg;
}

QCoro::Task<> GoodsClassModel::topClass(int id, int parId) {
    nlohmann::ordered_json body;
    body["id"] = id;
    body["par_id"] = parId;
    // The result is dropped, so the caller is not told whether the move was accepted.
    auto sending = send(Method::POST, QStringLiteral("base/goods_class/top"), std::move(body));
    co_await sending;
}
