/*
 * Turns calls for single lines into one print job. The first line or raw command opens a document
 * through begin(), which decides whether it is painted with QPainter or gathered as bytes in
 * m_raw. endDoc() finishes the painting or passes the bytes to CUPS, then clears the state so that
 * the next line opens a new document.
 */
#include "platform/print/QtTicketPrinter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

namespace cafe {

QtTicketPrinter::QtTicketPrinter()
{
    m_fontName = QFont().family();
}

QtTicketPrinter::~QtTicketPrinter()
{
    // The painter must end while its printer still exists. Raw bytes that were gathered but not
    // ended are dropped unsent.
    if (m_painter)
        m_painter->end();
}

QStringList QtTicketPrinter::printers()
{
    return QPrinterInfo::availablePrinterNames();
}

bool QtTicketPrinter::selectPrinter(const QString& deviceName)
{
    // CUPS would take "kasse" for "Kasse"; the device name must match exactly.
    if (!printers().contains(deviceName, Qt::CaseSensitive))
        return false;
    m_printerName = deviceName;
    return true;
}

bool QtTicketPrinter::isRawQueue(const QString& deviceName)
{
    const QPrinterInfo info =
        deviceName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(deviceName);
    return !info.isNull() && info.makeAndModel().contains(QLatin1String("Raw"), Qt::CaseInsensitive);
}

bool QtTicketPrinter::begin()
{
    // An open document is kept, which lets every line call begin() without starting over.
    if (m_painter || m_rawDocument)
        return true;
    // An output file takes precedence: with one set, even a raw queue's document is painted into
    // the PDF.
    if (m_outputFile.isEmpty() && isRawQueue(m_printerName)) {
        m_rawDocument = true;
        m_raw.clear();
        return true;
    }
    if (!m_outputFile.isEmpty()) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(m_outputFile);
    } else {
        const QPrinterInfo info =
            m_printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(m_printerName);
        if (info.isNull())
            return false;
        m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    m_printer->setDocName(QStringLiteral("Ticket"));
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get())) {
        // Both are reset because a painter that is set means an open document; the next line then
        // tries afresh.
        m_painter.reset();
        m_printer.reset();
        return false;
    }
    m_y = 0;
    return true;
}

bool QtTicketPrinter::printLine(const QString& text)
{
    if (!begin())
        return false;
    if (m_rawDocument) {
        m_raw += text.toLatin1() + '\n';
        return true;
    }
    QFont font(m_fontName);
    font.setPointSizeF(m_fontSize > 0 ? m_fontSize : 10);
    font.setBold(m_bold);
    m_painter->setFont(font);
    // Measured against the printer, so the heights are in its device units and match m_y.
    const QFontMetricsF metrics(font, m_printer.get());
    // drawText takes the baseline, not the top. With ascent 90, descent 20 and leading 5, the
    // first baseline is at 90 and the next line starts at 115.
    m_y += metrics.ascent();
    m_painter->drawText(QPointF(0, m_y), text);
    m_y += metrics.descent() + metrics.leading();
    return true;
}

bool QtTicketPrinter::printRaw(const QByteArray& bytes)
{
    // begin() comes first, so a call refused by a painting printer has still opened the document.
    if (!begin() || !m_rawDocument)
        return false;
    m_raw += bytes;
    return true;
}

bool QtTicketPrinter::sendRaw()
{
    const QByteArray queue =
        (m_printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : m_printerName).toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), "Ticket", 0, nullptr);
    if (job == 0)
        return false;
    bool sent = cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), job, "Ticket", CUPS_FORMAT_RAW, 1)
        == HTTP_STATUS_CONTINUE;
    sent = sent && cupsWriteRequestData(CUPS_HTTP_DEFAULT, m_raw.constData(), size_t(m_raw.size())) == HTTP_STATUS_CONTINUE;
    const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) == IPP_STATUS_OK;
    // The job already exists in the scheduler by now, so a failed transfer has to remove it or an
    // incomplete job would stay queued.
    if (!(sent && finished))
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
    return sent && finished;
}

bool QtTicketPrinter::endDoc()
{
    if (m_rawDocument) {
        const bool sent = sendRaw();
        // Cleared even after a failed send, so that these bytes do not lead the next document.
        m_rawDocument = false;
        m_raw.clear();
        return sent;
    }
    if (!m_painter)
        return false;
    const bool ok = m_painter->end();
    m_painter.reset();
    m_printer.reset();
    return ok;
}

} // namespace cafe
