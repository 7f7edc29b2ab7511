#pragma once

// The items of the list a reply carries under "data", read where the parsed
// reply holds them: a long list becomes grid rows without a tree per item.
// A list that came as trees (a reply simdjson refused, records made here) is
// held as those trees; the readers take either.

#include "json/json_dom.h"

#include <QList>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

struct DecodedReply;

class ReplyList {
public:
    using Tree = nlohmann::ordered_json;

    ReplyList() = default;
    ReplyList(QList<Tree> trees) : trees_(std::move(trees)) {} // NOLINT: records are a list as they are

    // The list under "data" of a decoded reply, whichever road it took; no
    // list (absent, null, not an array) is an empty one.
    static ReplyList fromReply(const DecodedReply &reply);
    // The same from a reply taken as a tree.
    static ReplyList fromReplyTree(const Tree &reply);
    // The items of a parsed array (held with their document).
    static ReplyList fromArray(std::shared_ptr<const kelvo::JsonDocument> document, kelvo::JsonDomValue array);

    qsizetype size() const { return isParsed() ? qsizetype(items_.size()) : trees_.size(); }
    bool isEmpty() const { return size() == 0; }
    // The items are in the parsed reply (items()), else trees (trees()).
    bool isParsed() const { return bool(document_); }
    const kelvo::JsonDomValue *items() const { return items_.data(); }
    const QList<Tree> &trees() const { return trees_; }

    // The next page's items after these (pages of one list loaded in turn).
    void append(ReplyList more);
    // Every item as a tree (what a caller that edits records takes).
    QList<Tree> toTrees() const;

private:
    std::vector<std::shared_ptr<const kelvo::JsonDocument>> documents_; // of items_, first one in document_
    std::shared_ptr<const kelvo::JsonDocument> document_;
    std::vector<kelvo::JsonDomValue> items_;
    QList<Tree> trees_;
};
