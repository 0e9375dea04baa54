#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace cafe {

// A printer that takes a document line by line, as the counter's receipt printer does. The chosen printer
// stays for the rest of the run; font name, size and bold hold for the lines that follow. Nothing throws:
// a failing step returns false and the document goes on.
class TicketPrinter {
public:
    virtual ~TicketPrinter() = default;

    // Device names of the installed printers, in their order.
    virtual QStringList printers() = 0;
    // Makes the named printer (exact device name) the printer of the next documents; false when none matches.
    virtual bool selectPrinter(const QString& deviceName) = 0;
    virtual QString currentPrinter() const = 0;

    virtual QString fontName() const = 0;
    virtual void setFontName(const QString& name) = 0;
    virtual double fontSize() const = 0;
    virtual void setFontSize(double points) = 0;
    virtual bool fontBold() const = 0;
    virtual void setFontBold(bool bold) = 0;

    // One text line in the current font; an empty text is an empty line.
    virtual bool printLine(const QString& text) = 0;
    // Bytes as they stand (a receipt printer's command) for a printer that takes them, a raw queue; on a printer
    // that is given pages nothing is printed and the answer is false.
    virtual bool printRaw(const QByteArray& bytes) = 0;
    // Ends the document and sends it to the printer.
    virtual bool endDoc() = 0;
};

} // namespace cafe
