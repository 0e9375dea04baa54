#pragma once

#include "client/session/ClientSession.h"
#include "client/windows/SingleQuestion.h"

#include <QObject>
#include <QStringList>

#include <optional>
#include <vector>

namespace cafe::client {

// The order window's logic: the stock list with its quick find, the quantity, the collected lines and the
// storing of one order. The order and its lines are stored by one write under a key of the window's own; after a
// failed store the lines stay as they were sent, so that OK again stores that order once, whether or not the first
// try landed.
class OrderPresenter : public QObject {
    Q_OBJECT
public:
    struct StockItem {
        QString id;
        QString name;
        QString price; // the single price as text, regional decimal form
    };
    struct Line {
        qint32 stockId = 0;
        QString name;
        double singlePrice = 0;
        qint32 quantity = 0;
        double total = 0;
        QStringList cells() const; // the five grid cells
    };

    OrderPresenter(ClientSession& session, ClientScreens& screens, QObject* parent = nullptr);

    // Reads the stock items beside the windows; itemsChanged says they came, itemsUnread that the read failed (the
    // failure was shown, and the window goes rather than show an empty list).
    void load();
    void loadItems(const QStringList& records);
    const std::vector<StockItem>& items() const { return m_items; }
    const std::vector<Line>& lines() const { return m_lines; }

    // The first item whose name contains the text (upper-cased); nullopt keeps the selection as it was.
    std::optional<int> quickFind(const QString& text) const;
    // A whole number of at least 1 stays; any other text becomes "1".
    static QString checkedQuantity(const QString& text);
    static QString plus(const QString& quantity);
    static QString minus(const QString& quantity);

    // Adds a line for the item at `index` (nothing without a selection).
    void add(int index, const QString& quantity);
    // Removes the line at `index`; the empty entry row (index == number of lines) stays.
    void removeLine(int index);
    double sum() const;

    // Asks MSG_ORDER_CONFIRM, then stores the order; the window closes when `done` is emitted.
    void ok();
    static constexpr char confirmKey[] = "MSG_ORDER_CONFIRM";
    // The question is open or the order is on its way.
    bool isStoring() const { return m_confirm.isOpen() || m_storing; }
    qint32 orderId() const { return m_orderId; }
    // Whether the lines were sent to be stored: they are then kept as they are.
    bool isSent() const { return m_sent; }

    static QStringList headers();

Q_SIGNALS:
    void linesChanged();
    void itemsChanged();
    void itemsUnread();
    void done();

private:
    void store();

    ClientSession& m_session;
    ClientScreens& m_screens;
    std::vector<StockItem> m_items;
    std::vector<Line> m_lines;
    qint32 m_orderId = 0;
    QString m_key;
    bool m_sent = false;
    bool m_storing = false;
    SingleQuestion m_confirm;
};

} // namespace cafe::client
