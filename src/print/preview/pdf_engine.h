#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>

// The PDF rasteriser (QtPdf) of the print preview, in the PDF module
// (libkelvo_pdf.so, src/modules/pdf) loaded at the first preview.
class PdfEngine {
public:
    class Document {
    public:
        virtual ~Document() = default;
        virtual int pageCount() const = 0;
        virtual QSizeF pagePointSize(int page) const = 0;
        // The part `clip` of the page drawn `scaled` large.
        virtual QImage render(int page, QSize scaled, QRect clip) = 0;
    };

    virtual ~PdfEngine() = default;
    // The document of `bytes` (copied); null, with the user's text for why in
    // `error`, when it cannot be read or has no page.
    virtual Document *open(const QByteArray &bytes, QString *error) = 0;
};

// The module's entry: returns its one engine.
#define KELVO_PDF_ENTRY "kelvoPdfEngine"
