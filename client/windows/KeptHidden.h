#pragma once

#include <QAbstractNativeEventFilter>

namespace cafe::client {

// A window of the client that the client has hidden stays unmapped, whoever maps it: the X server maps every
// window a closing connection kept in its save-set, and the customer's window manager, ended with his programs at
// the log-out, kept there each window of the client it framed. What shows is what the client shows. Nothing where
// the client shows on no X server.
class KeptHidden final : public QAbstractNativeEventFilter {
public:
    KeptHidden();
    ~KeptHidden() override;
    KeptHidden(const KeptHidden&) = delete;
    KeptHidden& operator=(const KeptHidden&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
};

} // namespace cafe::client
