#include "platform/print/QtTicketPrinter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace cafe {

QtTicketPrinter::QtTicketPrinter()
{
    m_fontName = QFont().family();
}

QtTicketPrinter::~QtTicketPrinter()
{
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

bool QtTicketPrinter::begin()
{
    if (m_painter)
        return true;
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
    QFont font(m_fontName);
    font.setPointSizeF(m_fontSize > 0 ? m_fontSize : 10);
    font.setBold(m_bold);
    m_painter->setFont(font);
    const QFontMetricsF metrics(font, m_printer.get());
    m_y += metrics.ascent();
    m_painter->drawText(QPointF(0, m_y), text);
    m_y += metrics.descent() + metrics.leading();
    return true;
}

bool QtTicketPrinter::endDoc()
{
    if (!m_painter)
        return false;
    const bool ok = m_painter->end();
    m_painter.reset();
    m_printer.reset();
    return ok;
}

} // namespace cafe
