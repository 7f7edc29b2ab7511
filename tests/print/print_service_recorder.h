/*
 * Takes the place of the installed printing service while it lives and records each job instead of
 * printing it. A test fills listable, printers and systemChoice beforehand, runs the code that
 * prints, then reads the recorded lists.
 */
#pragma once

#include "print/desktop/print_document.h"
#include "print/desktop/printing_service.h"

#include <QList>
#include <QStringList>
#include <optional>

// Stands in for the platform's printing and remembers every job.
class PrintingRecorder : public PrintingService {
public:
    struct Job {
        QString kind; // "direct", "dialog"
        QString url;
        PrintJobArgs args;
        int pages = 0;
    };

    PrintingRecorder() { PrintingService::install(this); }
    // Leaves no service installed rather than the earlier one, so recorders must not overlap.
    ~PrintingRecorder() override { PrintingService::install(nullptr); }

    bool canListPrinters() override { return listable; }
    QList<Printer> listPrinters() override { return printers; }
    // The call is counted even when systemChoice is empty, which stands for no printer picked.
    QCoro::Task<std::optional<Printer>> pickSystemPrinter() override {
        ++systemPicks;
        co_return std::optional<Printer>(systemChoice);
    }
    void directPrint(Printer printer, const PrintDocument &document, PrintJobArgs args) override {
        jobs.append({QStringLiteral("direct"), printer.url, args, int(document.pages.size())});
    }
    QCoro::Task<> printWithDialog(const PrintDocument &document, PrintJobArgs args) override {
        // The url stays empty because no printer is passed in this call.
        jobs.append({QStringLiteral("dialog"), QString(), args, int(document.pages.size())});
        co_return;
    }
    QCoro::Task<> sharePdf(QByteArray bytes, QString fileName) override {
        // Both lists grow together, so a name and its bytes share an index.
        shared.append(fileName);
        sharedBytes.append(bytes);
        co_return;
    }

    static Printer printer(const QString &url, const QString &name, bool isDefault = false) {
        Printer p;
        p.url = url;
        p.name = name;
        p.isDefault = isDefault;
        return p;
    }

    bool listable = true;
    QList<Printer> printers;
    std::optional<Printer> systemChoice;
    int systemPicks = 0;
    QList<Job> jobs;
    QStringList shared;
    QList<QByteArray> sharedBytes;
};
