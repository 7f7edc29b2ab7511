/*
 * Turns a transport failure into a client code and the Chinese message shown for it. The failure's
 * kind is tried first, and only when that has no code of its own does the network layer's error
 * decide. The resulting code is then looked up in one constant table, which callers also read
 * directly.
 */
#include "network/error_handle.h"

#include <QNetworkReply>

const QHash<int, NetError> &ExceptionHandle::errorMap() {
    // Built once on first use and never changed, so references to its entries stay valid after the
    // call returns.
    static const QHash<int, NetError> map = [] {
        QHash<int, NetError> m;
        const auto add = [&m](int code, const char *msg) { m.insert(code, {code, QString::fromUtf8(msg)}); };
        add(parse_error, "数据解析错误！");
        add(socket_error, "网络异常或服务器访问失败！");
        add(http_error, "服务器异常，请稍后重试！");
        add(connect_timeout_error, "连接超时！请返回重试");
        add(send_timeout_error, "请求超时！请返回重试");
        add(receive_timeout_error, "响应超时！");
        add(cancel_error, "取消请求");
        add(unknown_error, "未知异常");
        return m;
    }();
    return map;
}

int ExceptionHandle::errorCode(DioErrorType type) {
    switch (type) {
    case DioErrorType::connectionTimeout: return connect_timeout_error;
    case DioErrorType::sendTimeout: return send_timeout_error;
    case DioErrorType::receiveTimeout: return receive_timeout_error;
    case DioErrorType::cancel: return cancel_error;
    // 0 is free to mean "no code of its own" because every table code is negative.
    default: return 0;
    }
}

const NetError &ExceptionHandle::handleException(const DioError &error) {
    // The kind must come first: a timer that expires aborts the reply, so networkError then tells
    // of the abort, not the time-out.
    int code = errorCode(error.type);
    if (code == 0)
        code = handleException_(error.networkError);
    // Dereferenced unchecked, so any code returned above needs an entry in errorMap().
    return *errorMap().constFind(code);
}

int ExceptionHandle::handleException_(std::optional<int> networkError) {
    if (!networkError)
        return unknown_error;
    switch (QNetworkReply::NetworkError(*networkError)) {
    // The connection could not be made or broke down: a socket failure.
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    // A time-out reported by the network layer itself ends here as -1002, not as -1004 or -1006.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return socket_error;
    // The exchange itself was malformed or cut off, or a redirect failed.
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return http_error;
    // TLS and certificate failures are not socket failures.
    default:
        return unknown_error;
    }
}
