#pragma once

#include "client/core/ClientVersion.h"

#include <QColor>
#include <QString>

#include <optional>

namespace cafe::client {

// The standard caption of the telephone windows: the client's version title.
inline QString phoneStandardCaption() { return versionTitle(); }

// The ring and busy sound: a media player taking the commands "Stop", "Close", "Open" and "Play".
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void setFileName(const QString& file) = 0;
    virtual void command(const QString& command) = 0;
};

// The phone window as its logic and the call clock write it.
class PhoneView {
public:
    virtual ~PhoneView() = default;
    virtual void setCaption(const QString& text) = 0;
    // No colour: the status keeps its colour.
    virtual void setStatus(const QString& text, std::optional<QColor> colour) = 0;
    virtual void setDialEnabled(bool enabled) = 0;
    virtual void setHangUpEnabled(bool enabled) = 0;
    virtual void setCallTime(const QString& text) = 0;
    virtual void setCallCost(const QString& text) = 0;
    virtual void focusNumber() = 0;
    // Hides and unloads the window.
    virtual void closeWindow() = 0;
};

// One call window of the external program's calls.
class CallInfoView {
public:
    virtual ~CallInfoView() = default;
    virtual void setNumberInfo(const QString& text) = 0;
    virtual void setCallTime(const QString& text) = 0;
    virtual void setCallCost(const QString& text) = 0;
    virtual void closeWindow() = 0;
};

} // namespace cafe::client
