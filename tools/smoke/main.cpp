/*
 * Shows one label, lets the event loop turn once, and exits 0 if the label was visible, otherwise
 * 1.
 */
#include <QApplication>
#include <QLabel>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Cafe"));
    label.setObjectName(QStringLiteral("lblSmoke"));
    label.show();
    bool shown = false;
    QTimer::singleShot(0, [&] { shown = label.isVisible(); app.quit(); });
    app.exec();
    return shown ? 0 : 1;
}
