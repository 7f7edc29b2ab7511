#pragma once

#include <QHash>
#include <QString>
#include <optional>

// A transport failure classified for the caller: a client code and its message.
struct NetError {
    int code = 0;
    QString msg;
};

// The kinds of failure the HTTP client itself tells apart.
enum class DioErrorType { connectionTimeout, sendTimeout, receiveTimeout, cancel, badResponse, unknown };

// The HTTP client's own failure record: its kind, the underlying error of the
// network layer (a QNetworkReply::NetworkError, absent when there is none) and
// the failure's text for the diagnostic console.
struct DioError {
    DioErrorType type = DioErrorType::unknown;
    std::optional<int> networkError;
    QString message;
};

class ExceptionHandle {
public:
    ExceptionHandle() = delete;

    static constexpr int parse_error = -1001;
    static constexpr int socket_error = -1002;
    static constexpr int http_error = -1003;
    static constexpr int connect_timeout_error = -1004;
    static constexpr int send_timeout_error = -1005;
    static constexpr int receive_timeout_error = -1006;
    static constexpr int cancel_error = -1007;
    static constexpr int unknown_error = -9999;

    // Never fails; every failure maps to one entry of the table.
    static const NetError &handleException(const DioError &error);
    // connection/send/receive time-out and cancel have their own code, every other kind 0.
    static int errorCode(DioErrorType type);
    static const QHash<int, NetError> &errorMap();

private:
    static int handleException_(std::optional<int> networkError);
};
