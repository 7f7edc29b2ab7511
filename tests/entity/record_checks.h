#pragma once

// Checks shared by the record tests: a record class is seen through one
// type-erased read-then-write function, so one data-driven test covers every
// class of a family.

#include "json/json_convert.h"

#include <QMetaType>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

namespace kelvo::test {

struct RecordKind {
    QString name;
    // fromJsonAsT, then toJson: absent when the conversion gives nothing; a
    // record with an unset required member throws from the writing.
    std::function<std::optional<Json>(const Json &)> readWrite;
    // The same, read from the JSON's text as simdjson parses it (the road of
    // typed replies) instead of from the nlohmann tree.
    std::function<std::optional<Json>(const Json &)> readWriteParsed;
};

// The document of a value's text; null if simdjson refuses it.
std::shared_ptr<const JsonDocument> parsedDocument(const Json &json);

template <class R>
RecordKind recordKind() {
    return {QString::fromLatin1(R::kelvoName()),
            [](const Json &json) -> std::optional<Json> {
                auto record = JsonConvert::fromJsonAsT<R>(json);
                if (!record)
                    return std::nullopt;
                return record->toJson();
            },
            [](const Json &json) -> std::optional<Json> {
                const auto doc = parsedDocument(json);
                if (!doc)
                    throw std::runtime_error("simdjson refused " + json.dump());
                auto record = JsonConvert::fromJsonAsT<R>(doc->root());
                if (!record)
                    return std::nullopt;
                return record->toJson();
            }};
}

// Keeps the diagnostic lines of bad values off the test output while it lives.
struct QuietLines {
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    ~QuietLines() { qInstallMessageHandler(previous); }
};

inline Json parse(const char *text) { return Json::parse(text); }

// Verifies that a reply read and written again gives the same text back.
void checkSameWhenWritten(const RecordKind &kind, const Json &reply);

// Verifies that both readers give the same record (or the same failure) and
// print the same lines, for the reply and every wrong-typed copy of it.
void checkReadersAgree(const RecordKind &kind, const Json &reply);

// Verifies each member's kind: `sample` holds every key in order; reading only
// the required keys writes them back, the defaulted keys with `defaults` and
// every other key as null; dropping any required key makes writing fail with
// an error that names its member.
void checkMemberKinds(const RecordKind &kind, const Json &sample, const QStringList &required, const Json &defaults);

// Verifies that each copy of `reply` with one wrong-typed value converts without
// a crash and changes nothing outside the replaced value (or the strict list
// whose item it replaced); a record left with an unset required member fails
// writing only for that member.
void checkWrongTypes(const RecordKind &kind, const Json &reply);

} // namespace kelvo::test

Q_DECLARE_METATYPE(kelvo::test::RecordKind)

// The checks above for every family of a test class: it lists its replies and
// its classes, and inherits the data-driven tests; the first three run once
// for each reader (rows named "<class> parsed" read from simdjson).
class RecordFamilyTest : public QObject {
    Q_OBJECT

protected:
    // One row per family: replyRow(recordKind<XEntity>(), "base/x.json"); a file
    // holding several replies names the one meant ("/XEntity").
    virtual void replyRows() = 0;
    // One row per class: where its sample stands in its family's reply, its
    // required keys and the JSON of its defaulted members.
    virtual void kindRows() = 0;

    static void replyRow(const kelvo::test::RecordKind &kind, const char *file, const char *at = "");
    static void kindRow(const kelvo::test::RecordKind &kind, const char *file, const char *sample,
                        const QStringList &required, const char *defaults = "{}");

private Q_SLOTS:
    void writtenBackUnchanged_data();
    void writtenBackUnchanged();
    void wrongTypesEverywhere_data();
    void wrongTypesEverywhere();
    void memberKinds_data();
    void memberKinds();
    void readersAgree_data();
    void readersAgree();
};
