#pragma once

#include <QWidget>

class QLabel;

namespace cafe::admin {

class SplashPresenter;

// The start window: the product picture without a frame; a click or key hands over at once.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(SplashPresenter& presenter, QWidget* parent = nullptr);

    // The product picture, drawn once.
    static QPixmap productPicture(const QSize& size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    SplashPresenter& m_presenter;
    QLabel* m_picture;
};

} // namespace cafe::admin
