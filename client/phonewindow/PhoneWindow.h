#pragma once

#include "client/phone/PhoneController.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QSoundEffect;

namespace cafe::client {

// The ring sound through Qt Multimedia.
class EffectSoundPlayer final : public SoundPlayer {
public:
    EffectSoundPlayer();
    ~EffectSoundPlayer() override;
    void setFileName(const QString& file) override { m_file = file; }
    void command(const QString& command) override;
    // The effect between "Open" and "Close"; none otherwise.
    const QSoundEffect* effect() const { return m_effect.get(); }

private:
    std::unique_ptr<QSoundEffect> m_effect;
    QString m_file;
};

// frmPhone: number box, dial pad, start and end of the call, price list, status, time and cost.
class PhoneWindow final : public QWidget, public PhoneView {
    Q_OBJECT
public:
    PhoneWindow(ClientPhone& phone, LineProvider& lines, QWidget* parent = nullptr);
    ~PhoneWindow() override;

    // Form_Load: false when the window closed itself.
    bool load();
    PhoneController& controller() { return *m_controller; }
    // The logout's hide and unload.
    void unload();

    void setCaption(const QString& text) override { setWindowTitle(text); }
    void setStatus(const QString& text, std::optional<QColor> colour) override;
    void setDialEnabled(bool enabled) override;
    void setHangUpEnabled(bool enabled) override;
    void setCallTime(const QString& text) override;
    void setCallCost(const QString& text) override;
    void focusNumber() override;
    void closeWindow() override;

    // "WAV/ringing.wav" beside the program.
    static QString ringFile();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EffectSoundPlayer m_sound;
    std::unique_ptr<PhoneController> m_controller;
    QLineEdit* m_number;
    QPushButton* m_dial;
    QPushButton* m_hangUp;
    QLabel* m_info;
    QLabel* m_time;
    QLabel* m_cost;
    bool m_unloading = false;
};

} // namespace cafe::client
