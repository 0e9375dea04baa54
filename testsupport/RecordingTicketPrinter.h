/*
 * Keeps in memory what a ticket printer would have put on paper. Text and raw bytes gather in a
 * pending list, each entry stamped with the font settings of that moment, until ending the
 * document files them together under the selected printer. The state is public, so a test can
 * prepare it and read it back.
 */
#pragma once

#include "platform/print/TicketPrinter.h"

#include <QStringList>

#include <vector>

namespace cafe::test {

// A printer that records each line with the font it was printed in, and each ended document.
class RecordingTicketPrinter final : public TicketPrinter {
public:
    struct Line {
        QString text;
        QString font;
        double size = 0;
        bool bold = false;
        QByteArray raw; // bytes given as they stand
        bool operator==(const Line&) const = default;
    };
    struct Document {
        QString printer;
        std::vector<Line> lines;
    };

    QStringList installed{QStringLiteral("Buero"), QStringLiteral("Kasse")};
    QString printerName; // empty: the default printer
    QString name = QStringLiteral("Arial");
    double size = 10;
    bool bold = false;
    std::vector<Line> pending;
    std::vector<Document> documents;

    QStringList printers() override { return installed; }
    bool selectPrinter(const QString& deviceName) override
    {
        // An unknown name, or one in other case such as "kasse", leaves the earlier choice in
        // place.
        if (!installed.contains(deviceName, Qt::CaseSensitive))
            return false;
        printerName = deviceName;
        return true;
    }
    QString currentPrinter() const override { return printerName; }
    QString fontName() const override { return name; }
    void setFontName(const QString& n) override { name = n; }
    double fontSize() const override { return size; }
    void setFontSize(double points) override { size = points; }
    bool fontBold() const override { return bold; }
    void setFontBold(bool b) override { bold = b; }
    bool printLine(const QString& text) override
    {
        pending.push_back(Line{text, name, size, bold, {}});
        return true;
    }
    bool rawQueue = true; // false: a printer that is given pages
    bool printRaw(const QByteArray& bytes) override
    {
        if (!rawQueue)
            return false;
        pending.push_back(Line{QString(), name, size, bold, bytes});
        return true;
    }
    bool endDoc() override
    {
        // The printer is read here, not as lines are printed, so a later selection applies to the
        // whole document. With nothing pending, an empty document is still recorded; the font
        // carries over to the next.
        documents.push_back(Document{printerName, pending});
        pending.clear();
        return true;
    }
};

} // namespace cafe::test
