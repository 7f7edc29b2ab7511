#pragma once

#include <QObject>
#include <optional>

// A notifier without data of its own: `refresh` tells the listeners.
class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void refresh() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

// Row count of a paged list as published to its view; none before the first page.
class ListProvider : public ChangeNotifier {
public:
    using ChangeNotifier::ChangeNotifier;
    std::optional<int> count;
};

// Tells a paged list's loading-more footer to rebuild (a load started or ended).
class LoadingProvider : public ChangeNotifier {
public:
    using ChangeNotifier::ChangeNotifier;
};

// Rebuilds the head region of a flat list when it notifies.
using ExceptProvider = ChangeNotifier;
// Offered to the subtree of a flat list.
using ScrollProvider = ChangeNotifier;
