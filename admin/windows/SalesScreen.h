#pragma once

#include "admin/lists/SalesWindows.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace cafe::admin {

class ListWindows;

// The sales windows on the screen: modal list windows as dialogs over the main window, the counter-order
// window, and the dialogs that their windows register by form name.
class SalesScreen final : public SalesWindows {
public:
    // A dialog that the program can open: a QDialog that is also the dialog's field form.
    using DialogFactory = std::function<QDialog*(QWidget* parent)>;

    SalesScreen(ListWindows& windows, QWidget* parent);
    ~SalesScreen() override;

    void registerDialog(const QString& formName, DialogFactory factory);
    QStringList dialogNames() const { return m_factories.keys(); }
    // A list window that is a dialog of its own (the price steps): shown modal over its filled list window.
    using ListDialogFactory = std::function<QDialog*(ListWindow& window, QWidget* parent)>;
    void registerListDialog(const QString& formName, ListDialogFactory factory);
    QStringList listDialogNames() const { return m_listFactories.keys(); }
    bool hasListDialog(const QString& formName) const { return m_listFactories.contains(formName); }
    // The list dialog of that name over its window, made but not shown; null when none is registered.
    QDialog* makeListDialog(const QString& formName, ListWindow& window, QWidget* parent) const;
    // The counter-order window over its lists, made but not shown; null when none is registered.
    QDialog* makeOrdersOnDesk(OrdersOnDesk& window, QWidget* parent) const;
    // The counter-order window over its filled lists; without one the window is not shown.
    using OrdersOnDeskFactory = std::function<QDialog*(OrdersOnDesk& window, QWidget* parent)>;
    void registerOrdersOnDesk(OrdersOnDeskFactory factory) { m_ordersOnDesk = std::move(factory); }
    // The window the modal ones stand over (the main window, once it is made).
    void setParentWidget(QWidget* parent) { m_parent = parent; }

    void showModal(ListWindow& window) override;
    void showModal(OrdersOnDesk& window) override;
    FieldForm* dialog(const QString& formName) override;
    void showDialogModal(const QString& formName) override;
    void setHourglass(bool on) override;

    // The caption a modal list window has by design, while nobody has written one.
    static QString designCaption(const QString& formName);

    // Called with each modal window once it is up (tests close it from here).
    std::function<void(QDialog&)> onModalShown;

private:
    int exec(QDialog& dialog);

    ListWindows& m_windows;
    QPointer<QWidget> m_parent;
    QHash<QString, DialogFactory> m_factories;
    QHash<QString, ListDialogFactory> m_listFactories;
    QHash<QString, QPointer<QDialog>> m_loaded;
    OrdersOnDeskFactory m_ordersOnDesk;
};

} // namespace cafe::admin
