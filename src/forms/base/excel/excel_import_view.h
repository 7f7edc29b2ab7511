#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

class ExIconButton;
class SuperRichText;

// What one Excel import form shows: its title and note, the three step texts,
// the two button texts and what the buttons start.
struct ExcelImportTexts {
    QString title;
    QString note;
    QString step1;
    QString download;
    QString step2;
    QString step3;
    QString upload;
    std::function<void()> onDownload;
    std::function<void()> onUpload;
};

// The header over a centred row of three numbered step cards: download the
// template, fill it in, upload it.
class ExcelImportView : public QWidget {
    Q_OBJECT
public:
    explicit ExcelImportView(ExcelImportTexts texts, QWidget *parent = nullptr);

    ExIconButton *downloadButton() const { return download_; }
    ExIconButton *uploadButton() const { return upload_; }
    SuperRichText *titleText() const { return title_; }
    SuperRichText *noteText() const { return note_; }
    QStringList stepTexts() const;

private:
    QWidget *card(int number, const QColor &colour, const QString &text, QWidget *foot);

    ExIconButton *download_;
    ExIconButton *upload_;
    SuperRichText *title_;
    SuperRichText *note_;
    QList<SuperRichText *> steps_;
};
