#pragma once

#include "platform/report/ReportDocument.h"
#include "platform/report/ReportViewer.h"

#include <QDialog>
#include <QPointer>
#include <QPrinter>

#include <functional>
#include <memory>

namespace Ui {
class ReportPreview;
}

namespace cafe::report {

class ReportLayout;
class ReportPageView;

// The print preview of one report: laid out once, a few lines a turn of the event loop, each page painted when it is
// first shown. Its print button leads
// to the print dialog (any printer, or a PDF file) and prints from the same layout.
class ReportPreview final : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(ReportDocument document, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // The printer the print dialog sets up and the pages go to.
    QPrinter* printer() { return &m_printer; }
    // Ends hidden rather than closed (endKeepingWindow), for a keeper to delete once the keys typed right behind its
    // close have gone on.
    void setEndsHidden(bool hidden) { m_endsHidden = hidden; }

protected:
    void done(int result) override;

private:
    void print();
    void showPage(int page);
    // Measures some lines, and once the layout is whole shows its pages.
    void layOutSome();

    std::unique_ptr<Ui::ReportPreview> m_ui;
    ReportDocument m_document;
    QPrinter m_printer;
    std::unique_ptr<ReportLayout> m_layout;
    ReportPageView* m_pages = nullptr;
    bool m_endsHidden = false;
    QPointer<QDialog> m_printDialog;
};

// Shows each report in a maximised preview and returns when it is closed. The preview belongs to the modal dialog
// that is open (a report dialog), else to the main window, so that it takes input above that dialog.
class PreviewReportViewer final : public ReportViewer {
public:
    explicit PreviewReportViewer(std::function<QWidget*()> mainWindow);
    void show(const ReportDocument& document) override;
    // Where set, a closed preview ends hidden and is handed to `keep`, which owns it from then on (as the prompter's
    // dialogs are).
    using KeepClosed = std::function<void(QWidget& closed)>;
    void setKeepClosed(KeepClosed keep) { m_keepClosed = std::move(keep); }

private:
    std::function<QWidget*()> m_mainWindow;
    KeepClosed m_keepClosed;
};

} // namespace cafe::report
