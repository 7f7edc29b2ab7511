#pragma once

#include "json/json_convert.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <type_traits>
#include <utility>

// The code and the message of a reply object. Reading fails (throws
// std::runtime_error) when the code is neither an integer nor null, or the
// message neither text nor null.
struct EnvelopeHead {
    std::optional<int> code;
    std::optional<QString> message;

    static EnvelopeHead fromJson(const nlohmann::ordered_json &map);
};

// Decodes a reply body: it must be a JSON object with a readable head. On any
// failure the result is the error envelope's text (the decoder's or the
// check's own words) and `object` stays null.
struct DecodedReply {
    nlohmann::ordered_json object;
    EnvelopeHead head;
    std::optional<QString> failure;

    static DecodedReply decode(const QByteArray &body);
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
        else
            return JsonConvert::fromJsonAsT<T>(map);
    }
};
