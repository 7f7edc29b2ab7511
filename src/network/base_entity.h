#pragma once

#include "json/json_convert.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// The code and the message of a reply object. Reading fails (throws
// std::runtime_error) when the code is neither an integer nor null, or the
// message neither text nor null.
struct EnvelopeHead {
    std::optional<int> code;
    std::optional<QString> message;

    static EnvelopeHead fromJson(const nlohmann::ordered_json &map);
    // The same from a parsed reply; absent when reading it would fail (the
    // caller then decodes with nlohmann for the failure's words).
    static std::optional<EnvelopeHead> fromDocument(const kelvo::JsonDomValue &map);
};

// What a reply becomes, and so how it is decoded: an untyped map (a tree),
// records, or a long list read from its "data" (ReplyList).
enum class ReplyForm : std::uint8_t { tree, records, list };

// Decodes a reply body: it must be a JSON object with a readable head. On any
// failure the result is the error envelope's text (the decoder's or the
// check's own words) and `object` stays null.
struct DecodedReply {
    nlohmann::ordered_json object;
    // Set instead of `object` by decodeForRecords: the parsed reply that
    // records are read from directly.
    std::shared_ptr<const kelvo::JsonDocument> document;
    // Set by decodeForList for a long reply whose "data" is an array: that
    // array's items in parts, in order, each with the document holding them;
    // `document` is then the reply with an empty "data".
    struct ListSlice {
        std::shared_ptr<const kelvo::JsonDocument> document;
        std::vector<kelvo::JsonDomValue> items;
    };
    std::vector<ListSlice> listSlices;
    EnvelopeHead head;
    std::optional<QString> failure;

    // Into an nlohmann tree (for replies taken as an untyped map).
    static DecodedReply decode(const QByteArray &body);
    // For replies read into records: parsed by simdjson; whatever simdjson
    // refuses, and every reply that fails, goes through decode, so failures
    // and their texts are the same on both roads.
    static DecodedReply decodeForRecords(const QByteArray &body);
    // For a long list (ReplyList): the items of "data" are parsed in parts
    // on several threads at once; a reply not of that shape, or that any part
    // of fails, is decoded by decodeForRecords, so both give the same.
    static DecodedReply decodeForList(const QByteArray &body);
    static DecodedReply decodeAs(const QByteArray &body, ReplyForm form);
    // Tests: every list reply is cut, into parts of about this many bytes
    // (nullopt: only long replies, into parts of a size for the threads).
    static void setListSliceBytesForTest(std::optional<qsizetype> bytes);
};

// The reply envelope through which DioUtils reads every reply.
template <class T>
class BaseEntity {
public:
    std::optional<int> code;
    std::optional<QString> message;
    std::optional<T> data;

    BaseEntity() = default;
    // The error envelope of a reply that could not be decoded or read.
    explicit BaseEntity(const QString &errorMessage) : code(-1001), message(errorMessage) {}

    static BaseEntity fromJson(const nlohmann::ordered_json &map) {
        const EnvelopeHead head = EnvelopeHead::fromJson(map);
        BaseEntity e;
        e.code = head.code;
        e.message = head.message;
        e.data = generateOBJ(map);
        return e;
    }

    // The whole reply object as a T: itself for an untyped map, else through
    // the mapping core (absent when the conversion fails).
    static std::optional<T> generateOBJ(const nlohmann::ordered_json &map) {
        if constexpr (std::is_same_v<T, nlohmann::ordered_json>)
            return map;
        else if constexpr (requires { T::fromReplyTree(map); })
            return T::fromReplyTree(map); // a type read from the whole reply itself
        else
            return JsonConvert::fromJsonAsT<T>(map);
    }
    // The same from a decoded reply, whichever road it took.
    static std::optional<T> generateOBJ(const DecodedReply &reply) {
        if constexpr (requires { T::fromReply(reply); })
            return T::fromReply(reply);
        else if (!reply.document)
            return generateOBJ(reply.object);
        else if constexpr (std::is_same_v<T, nlohmann::ordered_json>)
            return reply.document->root().tree();
        else
            return JsonConvert::fromJsonAsT<T>(reply.document->root());
    }
};
