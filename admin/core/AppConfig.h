#pragma once

#include "admin/core/FieldForm.h"
#include "admin/core/GridSelection.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class modDataAccess;
class StatusPanel;

// The logic of the settings dialog frmAppConfig. It reads and writes the dialog's controls through the form by
// their objectNames: text boxes take text, check and option boxes a truth value, sliders a whole number, the
// colour box picAppBackColor a colour as 0xRRGGBB, the tab strip TabStrip the tab's number from 1, and the
// printer box CboPrinters its entries (a string list) or its text (a string).
class AppConfig final : public QObject {
    Q_OBJECT
public:
    struct Services {
        Prompter& prompter;
        modDataAccess& data;
        StatusPanel& status;
        // The main window's current background colour, 0xRRGGBB.
        std::function<quint32()> mainBackColor;
        // Device names of the installed printers, in the system's order.
        std::function<QStringList()> printers;
        // Starts the desktop's region settings; false when none could be started.
        std::function<bool()> openRegionalSettings;
    };

    static QString caption() { return QStringLiteral("Zorvane Konfiguration"); }
    static QString activeText()
    {
        return QStringLiteral("Sie sehen jetzt das Konfigurationsinterface. Stellen Sie die gewünschten Optionen ein.");
    }
    static QString restartText()
    {
        return QStringLiteral(
            "Die vorgenommenen Einstellugen werden beim nächsten Start der Applikation übernommen.");
    }
    static QString saveFailedText()
    {
        return QStringLiteral("Ein unbekannter Fehler ist während der Erstellung der Anzeige aufgetreten.");
    }
    static QString deleteQuestionText() { return admin::deleteQuestionText(); }
    // A box whose text is no number it takes, by the box's label.
    static QString badNumberText(const QString& label, const QString& typed)
    {
        return QStringLiteral("Ungültige Zahl im Feld \"%1\": \"%2\". Es wurde nichts gespeichert.").arg(label, typed);
    }

    // The sliders and the text box each copies its position into.
    struct SliderSpec {
        const char* slider;
        const char* textBox;
        int minimum, maximum, tick;
    };
    static const QList<SliderSpec>& sliders();

    AppConfig(FieldForm& form, Services services, QObject* parent = nullptr);

    // Load: the engine host box shows this computer's name until the filling overwrites it.
    void load();
    // Every control from the held state and the stored settings. A setting that does not convert raises its
    // EngineError (10) to the caller; the settings command reports it.
    void fillAppConfig();
    void activate();
    void unload();

    // A slider the employee moved; ignored while the dialog is being filled.
    void sliderChanged(const QString& slider, int value);
    void browseDataBase();
    void testConnection();
    void deleteBalanceDeleteNext();
    void openRegionalSettings();
    void chooseBackColor();

    // Converts all 24 values first and writes them in the table's order only when every one converted. False,
    // with a message that names the field, when one did not or a write failed.
    bool saveAppConfig();
    // OK: saves, then the restart message. False when the dialog must stay open.
    bool ok();

    // 0xRRGGBB to the stored decimal of 0x00BBGGRR, and back.
    static QString backColorSetting(quint32 rgb);

Q_SIGNALS:
    void hideRequested();
    // A refused box: the keys go back there, its page brought forward.
    void focusRequested(const QString& control);

private:
    Prompter& prompter() const { return m_services.prompter; }

    FieldForm& m_form;
    Services m_services;
    bool m_filling = false;
};

// The desktop's region settings through the first known program that is installed; false when none is found
// or none starts.
bool startRegionalSettings();

} // namespace cafe::admin
