/*
 * Loads Qt's own translated texts for a locale from Qt's translations folder and installs the
 * first catalogue that works, reporting whether one did.
 */
#include "common/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace cafe {

bool installQtTranslations(QCoreApplication& app)
{
    return installQtTranslations(app, QLocale());
}

bool installQtTranslations(QCoreApplication& app, const QLocale& locale)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The application is the parent, so an installed translator lives as long as it does.
    auto* translator = new QTranslator(&app);
    // "qt" gathers the modules' catalogues; some installations carry only "qtbase".
    for (const QString& catalogue : {QStringLiteral("qt"), QStringLiteral("qtbase")}) {
        if (translator->load(locale, catalogue, QStringLiteral("_"), folder) && app.installTranslator(translator))
            return true;
    }
    // Otherwise the unused translator would stay with the application until its end.
    delete translator;
    return false;
}

} // namespace cafe
