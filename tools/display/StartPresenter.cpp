#include "tools/display/StartPresenter.h"

#include "common/CafeData.h"
#include "common/Regional.h"
#include "platform/DbLocator.h"
#include "platform/ObjectFactory.h"
#include "tools/display/DisplaySettings.h"

#include <cmath>

namespace cafe::display {

int twipsToPixels(double twips, double dpi)
{
    return int(std::lround(twips * dpi / 1440.0));
}

StartPresenter::StartPresenter(Prompter& prompter, QObject* parent) : QObject(parent), m_prompter(prompter) {}

StartValues StartPresenter::load()
{
    using namespace ModRegistry;
    StartValues v;
    // Never the database password on the screen; an untouched box saves the locator as it was.
    v.database = maskedLocator(getDatabaseName());
    // Started beside a cafe database that scripts/run.sh made, the display offers it until another is saved.
    if (v.database.isEmpty())
        v.database = existingCafeDatabase();
    v.backColor = getBackColor();
    v.headerColor = getForeColorAdditionalText();
    v.header = getAdditionalText();
    v.standardMode = getStandardOption();
    v.moneyBase = Regional::numberText(getMoneyBase());
    v.headerSize = getTextSizeAdditionalText();
    v.displaySize = getTextSizeDisplay();
    v.priceColor = getForeColorTimeDisplay();
    v.footer = getAdditionalText2();
    v.foreTime = Regional::integerText(getTimeForeGround());
    v.backTime = Regional::integerText(getTimeBackGround());
    v.footerSize = getFootNoteTextSize();
    return v;
}

std::optional<QString> StartPresenter::browse(const QString& current)
{
    return m_prompter.askOpenFile(QString(), QStringLiteral("Datenbanken (*.db *.mdb);;Alle Dateien (*)"), current);
}

void StartPresenter::testConnection(const QString& database)
{
    bool ok = false;
    try {
        auto engine = ObjectFactory::createDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"));
        engine->TestConnection(typedLocator(database, ModRegistry::getDatabaseName()));
        ok = true;
    } catch (...) {
        // The engine's own text is not shown.
    }
    if (ok)
        m_prompter.tell(kConnectionOk, kTitle, Icon::Information);
    else
        m_prompter.tell(kConnectionFailed, kTitle, Icon::Critical);
}

std::optional<FontChoice> StartPresenter::chooseFont(const FontChoice& current)
{
    m_prompter.tell(kFontNote, kTitle, Icon::Information);
    return m_prompter.askFont(QString(), current);
}

std::optional<qint32> StartPresenter::chooseColor(const QColor& shown)
{
    const auto rgb = m_prompter.askColor(QString(), shown.rgb() & 0xFFFFFFu);
    if (!rgb)
        return std::nullopt;
    return storedColor(*rgb);
}

void StartPresenter::save(const StartValues& v)
{
    using namespace ModRegistry;
    saveDatabaseName(typedLocator(v.database, getDatabaseName()));
    saveBackColor(v.backColor);
    saveForeColorAdditionalText(v.headerColor);
    saveAdditionalText(v.header);
    bool ok = false;
    const double amount = Regional::parseNumber(v.moneyBase.trimmed(), &ok);
    if (ok && std::isfinite(amount))
        saveMoneyBase(amount);
    saveStandardOption(v.standardMode);
    // The two sizes went through a 16-bit whole-number conversion.
    qint64 size = 0;
    if (wholeNumber(v.headerSize, -32768, 32767, size))
        saveTextSizeAdditionalText(Regional::integerText(size));
    if (wholeNumber(v.displaySize, -32768, 32767, size))
        saveTextSizeDisplay(Regional::integerText(size));
    saveForeColorTimeDisplay(v.priceColor);
    saveAdditionalText2(v.footer);
    saveTimeForeGround(v.foreTime);
    saveTimeBackGround(v.backTime);
    saveFootNoteTextSize(v.footerSize);
}

QRect StartPresenter::displayGeometry(bool fullScreen, const QRect& screen, double dpi)
{
    if (fullScreen)
        return QRect(screen.topLeft(), screen.size());
    const int side = twipsToPixels(5000, dpi);
    return QRect(screen.left() + (screen.width() - side) / 2, screen.top() + (screen.height() - side) / 2, side,
                 side);
}

} // namespace cafe::display
