#pragma once

#include "util/state_page/info_page_state.h"

// The service's user agreement and privacy policy, web documents of its site.
// There is no web view here: the page names the document and opens it in the
// browser, at once and again on a tap.
class WebDocumentPage : public InfoPageState {
    Q_OBJECT
public:
    WebDocumentPage(QString title, QString document, QWidget *parent = nullptr);

    // The document's address on the service's web site.
    static QString address(const QString &document);
    void open() const;

protected:
    QString title() override { return title_; }
    QCoro::Task<> loadData() override;
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;

private:
    QString title_;
    QString document_;
};

class AgreementPage : public WebDocumentPage {
    Q_OBJECT
public:
    explicit AgreementPage(QWidget *parent = nullptr);
};

class PrivacyPage : public WebDocumentPage {
    Q_OBJECT
public:
    explicit PrivacyPage(QWidget *parent = nullptr);
};
