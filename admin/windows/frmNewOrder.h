#pragma once

#include <QWidget>

namespace cafe::admin {

class MainWindow;

// The new-order notice "Neue Bestellung": a click on it or on its label acknowledges it.
class frmNewOrder : public QWidget {
    Q_OBJECT
public:
    explicit frmNewOrder(MainWindow& main, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    MainWindow& m_main;
};

} // namespace cafe::admin
