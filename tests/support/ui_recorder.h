#pragma once

#include "util/ui_service.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <optional>

// The one stand-in for the dialogs of UiService. It is scripted beforehand:
// questions get `answers` in turn and then `answer`, the pickers get the files
// in `chosen`, the save dialog `savePath`. It remembers what was shown, in
// order in `shown` ("tips:…", "ask:…", "loading:…", "close", "progress:…",
// "route:…"), and by kind.
class UiRecorder : public UiPresenter {
public:
    // `answer`: what questions get once `answers` is used up.
    explicit UiRecorder(bool answer = true) : answer(answer), previous_(UiService::presenter()) {
        UiService::setPresenter(this);
    }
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
        shown << "tips:" + content;
        tips.append(title + QLatin1Char('|') + content);
        notices.append(content);
        co_return;
    }
    QCoro::Task<bool> confirm(QString message) override {
        shown << "ask:" + message;
        questions << message;
        bool yes = answer;
        if (!answers.empty()) {
            yes = answers.front();
            answers.pop_front();
        }
        co_return yes;
    }
    QCoro::Task<std::optional<QString>> askText(AskTextArgs args) override {
        shown << "text:" + args.title;
        textAsked.append(args);
        std::optional<QString> typed;
        if (!texts.isEmpty())
            typed = texts.takeFirst();
        co_return typed;
    }
    void showLoading(const QString &title) override {
        shown << "loading:" + title;
        loading.append(title);
    }
    void closeLoading() override {
        shown << "close";
        ++closedLoading;
    }
    void setLoadingProgress(int value, int maximum, const QString &text) override {
        shown << QStringLiteral("progress:%1/%2:%3").arg(value).arg(maximum).arg(text);
    }
    QCoro::Task<> showRouteTips(RouteTipsArgs args) override {
        shown << QStringLiteral("route:%1|%2|%3|%4|%5")
                     .arg(args.title, args.content)
                     .arg(args.width)
                     .arg(args.buttonText, args.routeName);
        co_return;
    }

    QCoro::Task<> showUploadOutcome(UploadOutcomeArgs args) override {
        shown << "outcome:" + args.summary + (args.failure.isEmpty() ? QString() : "|" + args.failure);
        outcomes.append(args);
        co_return;
    }
    QCoro::Task<> showImportSummary(ImportSummaryArgs args) override {
        shown << "summary:" + args.text;
        summaries.append(args);
        co_return;
    }

    // The script.
    bool answer = true;
    std::deque<bool> answers; // taken first, one per question
    QList<std::optional<QString>> texts; // what text questions get, in turn; then none
    QList<AskTextArgs> textAsked;
    QStringList chosen;
    std::optional<QString> savePath;

    // What was shown.
    QStringList shown;
    QStringList questions;
    QStringList tips;    // "title|content"
    QStringList notices; // the contents of the tips
    QStringList loading;
    int closedLoading = 0;
    QList<OpenFilesArgs> asked;
    QList<SaveFileArgs> saveAsked;
    QStringList suggested;
    QList<UploadOutcomeArgs> outcomes;
    QList<ImportSummaryArgs> summaries;

private:
    UiPresenter *previous_;
};
