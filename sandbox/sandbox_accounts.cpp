#include "sandbox_accounts.h"

#include "sandbox_data.h"

#include <QFile>
#include <memory>
#include <openssl/evp.h>

const nlohmann::ordered_json &sandboxAccountData() {
    static const nlohmann::ordered_json data = [] {
        QFile f(sandboxDataDir() + QStringLiteral("/login/accounts.json"));
        if (!f.open(QIODevice::ReadOnly))
            return nlohmann::ordered_json::object();
        const QByteArray bytes = f.readAll();
        auto doc = nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
        return doc.is_object() ? doc : nlohmann::ordered_json::object();
    }();
    return data;
}

std::optional<nlohmann::ordered_json> sandboxLoginRecord(const QString &accountCode) {
    const std::string code = accountCode.toStdString();
    const auto &data = sandboxAccountData();
    for (const char *list : {"accounts", "demo"}) {
        if (!data.contains(list))
            continue;
        for (const auto &a : data[list])
            if (a.contains("record") && a["record"].value("code", std::string()) == code)
                return a["record"];
    }
    return std::nullopt;
}

std::optional<QString> sandboxDecrypt(const QString &base64, const QString &key, const QString &iv) {
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray k = key.toUtf8();
    const QByteArray v = iv.toUtf8();
    if (!decoded || decoded.decoded.isEmpty() || k.size() != 16 || v.size() != 16)
        return std::nullopt;
    const QByteArray &cipher = decoded.decoded;
    QByteArray plain(cipher.size() + 16, Qt::Uninitialized);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    int written = 0;
    int last = 0;
    const bool ok = ctx
                    && EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                                          reinterpret_cast<const unsigned char *>(k.constData()),
                                          reinterpret_cast<const unsigned char *>(v.constData())) == 1
                    && EVP_DecryptUpdate(ctx.get(), out, &written,
                                         reinterpret_cast<const unsigned char *>(cipher.constData()),
                                         int(cipher.size())) == 1
                    && EVP_DecryptFinal_ex(ctx.get(), out + written, &last) == 1;
    if (!ok)
        return std::nullopt;
    plain.resize(written + last);
    return QString::fromUtf8(plain);
}
