/*
 * Gathers the items under "data" of a reply into one list, either as values inside parsed
 * documents or as independent trees. fromReply picks the source: list slices first, then the tree
 * when there is no document, else the document itself. Parsed items are good only while their
 * documents live, so the list holds those documents and append carries them along.
 */
#include "network/reply_list.h"

#include "network/base_entity.h"

ReplyList ReplyList::fromArray(std::shared_ptr<const kelvo::JsonDocument> document, kelvo::JsonDomValue array) {
    ReplyList out;
    if (!document || !array.isArray())
        return out;
    // Set only once the array is accepted, because isParsed goes by document_ alone; an empty
    // array therefore still counts as parsed.
    out.document_ = std::move(document);
    // the count saturates on a long array: a hint only
    out.items_.reserve(array.size());
    for (const kelvo::JsonDomValue item : array)
        out.items_.push_back(item);
    return out;
}

ReplyList ReplyList::fromReply(const DecodedReply &reply) {
    if (!reply.listSlices.empty()) {
        ReplyList out;
        size_t count = 0;
        for (const auto &part : reply.listSlices) {
            if (out.document_)
                out.documents_.push_back(part.document);
            else
                out.document_ = part.document;
            // Summed first so that one reservation covers all slices: 500, 500 and 20 items
            // reserve 1020.
            count += part.items.size();
        }
        out.items_.reserve(count);
        for (const auto &part : reply.listSlices)
            out.items_.insert(out.items_.end(), part.items.begin(), part.items.end());
        return out;
    }
    if (!reply.document)
        return fromReplyTree(reply.object);
    kelvo::JsonDomValue data;
    if (!reply.document->root().find("data", data))
        return {};
    return fromArray(reply.document, data);
}

ReplyList ReplyList::fromReplyTree(const Tree &reply) {
    if (!reply.is_object())
        return {};
    const auto it = reply.find("data");
    if (it == reply.end() || !it->is_array())
        return {};
    QList<Tree> trees;
    trees.reserve(qsizetype(it->size()));
    for (const Tree &item : *it)
        trees.append(item);
    return ReplyList(std::move(trees));
}

void ReplyList::append(ReplyList more) {
    if (more.isEmpty())
        return;
    if (isEmpty()) {
        *this = std::move(more);
        return;
    }
    if (isParsed() && more.isParsed()) {
        // A document both lists share is not stored again. Moving the pointers leaves the
        // documents where they are, so the item values stay good.
        if (more.document_ != document_)
            documents_.push_back(std::move(more.document_));
        for (auto &d : more.documents_)
            documents_.push_back(std::move(d));
        items_.insert(items_.end(), more.items_.begin(), more.items_.end());
        return;
    }
    // one form for the whole list: a page of trees turns the list into trees
    QList<Tree> all = toTrees();
    // 100 parsed items and 20 trees become 120 trees; the assignment below then lets go of this
    // list's documents.
    all.append(more.toTrees());
    *this = ReplyList(std::move(all));
}

QList<ReplyList::Tree> ReplyList::toTrees() const {
    if (!isParsed())
        return trees_;
    QList<Tree> out;
    out.reserve(qsizetype(items_.size()));
    for (const kelvo::JsonDomValue &item : items_)
        out.append(item.tree());
    return out;
}
