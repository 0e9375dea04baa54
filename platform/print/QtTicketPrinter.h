#pragma once

#include "platform/print/TicketPrinter.h"

#include <QStringList>

#include <memory>

class QPainter;
class QPrinter;

namespace cafe {

// The ticket printer over Qt PrintSupport: the installed printers are CUPS's queues. A document is begun by
// its first line and painted line under line from the top left; endDoc sends it. A raw queue (a receipt
// printer without a driver) is given the document as bytes instead: the raw commands, and each line as Latin-1
// text with a line feed. With an output file set, documents go into that PDF file instead (tests, previews).
class QtTicketPrinter final : public TicketPrinter {
public:
    QtTicketPrinter();
    ~QtTicketPrinter() override;

    void setOutputFile(const QString& pdfPath) { m_outputFile = pdfPath; }

    QStringList printers() override;
    bool selectPrinter(const QString& deviceName) override;
    QString currentPrinter() const override { return m_printerName; }

    QString fontName() const override { return m_fontName; }
    void setFontName(const QString& name) override { m_fontName = name; }
    double fontSize() const override { return m_fontSize; }
    void setFontSize(double points) override { m_fontSize = points; }
    bool fontBold() const override { return m_bold; }
    void setFontBold(bool bold) override { m_bold = bold; }

    bool printLine(const QString& text) override;
    bool printRaw(const QByteArray& bytes) override;
    bool endDoc() override;

    // Whether CUPS holds the queue as a raw one (its make and model reads "Local Raw Printer").
    static bool isRawQueue(const QString& deviceName);

private:
    bool begin();
    bool sendRaw();

    QString m_outputFile;
    QString m_printerName; // empty: the system's default printer
    QString m_fontName;
    double m_fontSize = 10;
    bool m_bold = false;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    double m_y = 0;
    bool m_rawDocument = false;
    QByteArray m_raw;
};

} // namespace cafe
