#pragma once

#include "platform/report/PdfReport.h"
#include "platform/report/ReportViewer.h"

#include <QDir>
#include <QList>

namespace cafe::report {

// Keeps every report shown; with a folder, also writes each as <name>.pdf there. failNext() makes the next
// show() fail as a viewer that cannot open would.
class FakeReportViewer final : public ReportViewer {
public:
    explicit FakeReportViewer(QString pdfFolder = {}) : m_folder(std::move(pdfFolder)) {}

    void show(const ReportDocument& document) override
    {
        if (m_fail) {
            m_fail = false;
            throw ReportError("The preview cannot open");
        }
        shown.append(document);
        if (!m_folder.isEmpty())
            writeReportPdf(document, QDir(m_folder).filePath(document.name + QStringLiteral(".pdf")));
    }
    void failNext() { m_fail = true; }

    QList<ReportDocument> shown;

private:
    QString m_folder;
    bool m_fail = false;
};

} // namespace cafe::report
