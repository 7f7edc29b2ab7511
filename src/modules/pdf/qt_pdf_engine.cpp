// The PDF module: QtPdf behind PdfEngine, loaded at the first preview.
#include "print/preview/pdf_engine.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <memory>

namespace {

// Opens PDF bytes with QtPdf and renders pages to images. open loads the bytes into a document of
// its own and hands it out only when it is ready and has a page; otherwise the caller gets null
// and a text for the reason.
QString statusText(QPdfDocument::Error e) {
    switch (e) {
    case QPdfDocument::Error::None: return {};
    case QPdfDocument::Error::DataNotYetAvailable: return QStringLiteral("PDF数据尚未就绪");
    case QPdfDocument::Error::FileNotFound: return QStringLiteral("PDF文件不存在");
    case QPdfDocument::Error::InvalidFileFormat: return QStringLiteral("PDF格式无效");
    case QPdfDocument::Error::IncorrectPassword: return QStringLiteral("PDF密码错误");
    case QPdfDocument::Error::UnsupportedSecurityScheme: return QStringLiteral("PDF加密方式不支持");
    case QPdfDocument::Error::Unknown: break;
    }
    return QStringLiteral("无法渲染PDF文档");
}

class QtPdfDocument : public PdfEngine::Document {
public:
    explicit QtPdfDocument(const QByteArray &bytes) {
        // The buffer must be filled and open before load, since the document reads through it.
        buffer_.setData(bytes);
        buffer_.open(QIODevice::ReadOnly);
        doc_.load(&buffer_);
    }
    QString failure() const {
        if (doc_.status() == QPdfDocument::Status::Ready && doc_.pageCount() > 0)
            return {};
        // A document can load without error and yet have no pages. Unknown then stands in for
        // None, whose empty text would pass for success.
        return statusText(doc_.error() == QPdfDocument::Error::None ? QPdfDocument::Error::Unknown : doc_.error());
    }
    int pageCount() const override { return doc_.pageCount(); }
    QSizeF pagePointSize(int page) const override { return doc_.pagePointSize(page); }
    QImage render(int page, QSize scaled, QRect clip) override {
        QPdfDocumentRenderOptions o;
        // The scaled size is that of the whole page, the clip a part of it: a page scaled to
        // 1000x1400 with a clip of 1000x700 at y 700 gives the lower half.
        o.setScaledSize(scaled);
        o.setScaledClipRect(clip);
        return doc_.render(page, clip.size(), o);
    }

private:
    QBuffer buffer_; // read by the document for as long as it lives
    // Declared after buffer_ so that it is destroyed first.
    QPdfDocument doc_;
};

class QtPdfEngine : public PdfEngine {
public:
    Document *open(const QByteArray &bytes, QString *error) override {
        auto doc = std::make_unique<QtPdfDocument>(bytes);
        if (const QString why = doc->failure(); !why.isEmpty()) {
            // The caller may pass null when it does not want the reason.
            if (error)
                *error = why;
            return nullptr;
        }
        // Ownership passes to the caller.
        return doc.release();
    }
};

} // namespace

extern "C" Q_DECL_EXPORT void *kelvoPdfEngine() {
    static QtPdfEngine engine;
    return static_cast<PdfEngine *>(&engine);
}
