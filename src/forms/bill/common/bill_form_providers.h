#pragma once

#include <QObject>

// A change notifier of a bill form: every view that shows its part listens
// and redraws on `changed`.
class BillNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void refresh() { Q_EMIT changed(); }
Q_SIGNALS:
    void changed();
};

// The head's and the footer's notifiers.
class BillHeadProvider : public BillNotifier {
    Q_OBJECT
public:
    using BillNotifier::BillNotifier;
};

class BillFooterProvider : public BillNotifier {
    Q_OBJECT
public:
    using BillNotifier::BillNotifier;
};
