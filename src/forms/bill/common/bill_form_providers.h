#pragma once

#include <QObject>

// Change notifiers of a bill form's head and footer: every view of the head
// (footer) listens to its notifier and redraws on `changed`.
class BillHeadProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void refresh() { Q_EMIT changed(); }
Q_SIGNALS:
    void changed();
};

class BillFooterProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void refresh() { Q_EMIT changed(); }
Q_SIGNALS:
    void changed();
};
