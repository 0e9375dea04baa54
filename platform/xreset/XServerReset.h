#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace cafe {

// Puts the X server back to a state taken before any customer used it: what a program of the customer may leave
// there outlives the program. Clients are killed with their windows and resources but this process's own and
// those whose process ran when the state was taken and still runs (a closed-down client, which has none, always);
// root-window properties that came since go, those changed get their value back, and the cut buffers always go.
// The root window's background and cursor, the host access list, each keyboard's keymap and XKB controls, the core
// keyboard and pointer controls and mappings, the XKB locks, the input devices (masters, attachment, buttons,
// properties), the screen saver and DPMS, the font path and the screens (size, CRTCs, gamma, modes, monitors,
// output properties) are set back. A server without one of the extensions skips what needs it.
class XServerReset {
public:
    // `display` empty: $DISPLAY. `baselineFile`: where the state taken is kept, so that a process started again on
    // the same server puts back the state taken before any customer, not the one it finds.
    explicit XServerReset(QByteArray display = {}, QString baselineFile = {});
    ~XServerReset();
    XServerReset(const XServerReset&) = delete;
    XServerReset& operator=(const XServerReset&) = delete;

    bool takeBaseline(QString* error = nullptr);
    bool hasBaseline() const;
    // False, with the reason, when the server could not be reached or did not take what was sent.
    bool reset(QString* error = nullptr);

    struct State; // what is put back

private:
    void loadBaseline();

    QByteArray m_display;
    QString m_baselineFile;
    std::unique_ptr<State> m_baseline;
};

} // namespace cafe
