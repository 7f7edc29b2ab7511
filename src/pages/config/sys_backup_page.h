#pragma once

#include "util/state_page/info_page_state.h"

#include <QStringList>

class QVBoxLayout;

// "账套备份": the firm's backups on the server, a new backup, a restore
// confirmed with the firm's main phone number.
class SysBackupPage : public InfoPageState {
    Q_OBJECT
public:
    explicit SysBackupPage(QWidget *parent = nullptr);

    static constexpr const char *kTitle = "账套备份";
    const QStringList &backups() const { return backups_; }
    // The question of a restore, with the date and time of a "yyyyMMdd_HHmmss…" name
    // (another name is shown as it is).
    static QString restoreQuestion(const QString &name);

    QCoro::Task<> backupNow();
    QCoro::Task<> restore(QString name);

protected:
    QString title() override { return QString::fromUtf8(kTitle); }
    QCoro::Task<> loadData() override;
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;

private:
    void redraw();

    QStringList backups_;
    QVBoxLayout *list_ = nullptr;
    bool busy_ = false;
};

// "账套初始化": deletes the firm's bills, stock and finance data and keeps the
// master data, confirmed with the firm's main phone number.
class AccountInitPage : public InfoPageState {
    Q_OBJECT
public:
    explicit AccountInitPage(QWidget *parent = nullptr);

    static constexpr const char *kTitle = "账套初始化";
    QCoro::Task<> initialise();

protected:
    QString title() override { return QString::fromUtf8(kTitle); }
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;

private:
    bool busy_ = false;
};
