#pragma once

#include "util/state_page/info_page_state.h"

#include <QWidget>

// Tells that the service runs on several devices: on the desktop it shows the
// phone apps' codes, on a phone it leads to the desktop's page.
class BlockMultiDevice : public QWidget {
    Q_OBJECT
public:
    explicit BlockMultiDevice(QWidget *parent = nullptr);
    void tap();
};

// What the desktop client adds, and how to install it (phone layout).
class MultiDeviceDetailPage : public InfoPageState {
    Q_OBJECT
public:
    explicit MultiDeviceDetailPage(QWidget *parent = nullptr);
    // The six marked texts; the last names the web site between "‡" markers.
    static QStringList texts();

protected:
    QString title() override { return QStringLiteral("多终端适配"); }
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
    bool hasOwnClose() const override { return true; }
};
