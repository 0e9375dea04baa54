#pragma once

#include "common/Prompter.h"

#include <QObject>
#include <QRect>

namespace cafe::display {

inline const QString kTitle = QStringLiteral("KolmDisplay");
inline const QString kConnectionOk = QStringLiteral("Verbindungstest erfolgreich");
inline const QString kConnectionFailed = QStringLiteral("Verbindungstest fehlgeschlagen");
inline const QString kFontNote = QStringLiteral("Fonteinstellungen werden nicht gespeichert.");

// What the start window's controls hold.
struct StartValues {
    QString database;
    QString header;      // txtDisplay
    QString footer;      // txtAdditionalText
    QString headerSize;  // txtAdditionalTextSize
    QString footerSize;  // txtFootNoteTextSize
    QString displaySize; // txtDisplayTextSize
    QString foreTime;    // txtForeGroundTime
    QString backTime;    // txtBackGroundTime
    QString moneyBase;   // txtCalculationBase
    qint32 backColor = 0;
    qint32 headerColor = 0;
    qint32 priceColor = 0;
    bool standardMode = true;
    bool fullScreen = false;
    FontChoice font{QStringLiteral("Arial"), true};
};

// Twips to pixels at a screen's logical dpi.
int twipsToPixels(double twips, double dpi);

// The logic of "Kolm Display Startoptionen".
class StartPresenter : public QObject {
    Q_OBJECT
public:
    explicit StartPresenter(Prompter& prompter, QObject* parent = nullptr);

    // The controls' values from the settings; the font is always the design font.
    static StartValues load();
    std::optional<QString> browse(const QString& current);
    // TestConnection of the data engine on the given locator; tells the outcome.
    void testConnection(const QString& database);
    // Tells that fonts are not saved, then the font dialog.
    std::optional<FontChoice> chooseFont(const FontChoice& current);
    // The colour dialog for a box showing `shown`; the stored colour of the choice.
    std::optional<qint32> chooseColor(const QColor& shown);
    // OK's saving, in its order; values that do not convert are skipped.
    static void save(const StartValues& values);
    // Where OK puts the display: the whole screen, or 5000 x 5000 twips in its middle.
    static QRect displayGeometry(bool fullScreen, const QRect& screen, double dpi);

private:
    Prompter& m_prompter;
};

} // namespace cafe::display
