#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace cafe::admin {

// When a dialog or message box closes, the window that opened it is activated again. The window manager would
// choose by itself, and when a dialog closes right after one it opened (an order after its payment), it may still
// choose the first as that goes too, which leaves the keyboard on no window.
class DialogReturn final : public QObject {
public:
    explicit DialogReturn(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The windows to return to, first the first shown: the dialog's opener, the opener's ..., its parent's.
    QList<QPointer<QWidget>> returnCandidates(QWidget* dialog) const;

    struct Opening {
        QPointer<QWidget> opener;
        // A window shown without ever taking the keys (a progress window) gives none back.
        bool hadKeyboard = false;
    };
    QHash<QWidget*, Opening> m_openings;
};

} // namespace cafe::admin
