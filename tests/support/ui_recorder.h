#pragma once

#include "util/ui_service.h"

#include <QList>
#include <QStringList>
#include <optional>

// Stands in for the dialogs of UiService: answers the pickers with files chosen
// beforehand and the save dialog with `savePath`, and remembers what was asked.
class UiRecorder : public UiPresenter {
public:
    UiRecorder() : previous_(UiService::presenter()) { UiService::setPresenter(this); }
    ~UiRecorder() override { UiService::setPresenter(previous_); }

    QCoro::Task<QStringList> openFiles(OpenFilesArgs args) override {
        asked.append(args);
        // A copy: g++ 12 moves a member named in co_return.
        co_return QStringList(chosen);
    }
    QCoro::Task<std::optional<QString>> saveFile(SaveFileArgs args) override {
        suggested.append(args.suggestedName);
        saveAsked.append(args);
        co_return std::optional<QString>(savePath);
    }
    QCoro::Task<> showTips(QString title, QString content) override {
        tips.append(title + QLatin1Char('|') + content);
        co_return;
    }
    void showLoading(const QString &title) override { loading.append(title); }
    void closeLoading() override { ++closedLoading; }
    QCoro::Task<bool> confirm(QString) override { co_return false; }

    QStringList chosen;
    std::optional<QString> savePath;
    QList<OpenFilesArgs> asked;
    QList<SaveFileArgs> saveAsked;
    QStringList suggested, tips, loading;
    int closedLoading = 0;

private:
    UiPresenter *previous_;
};
