#pragma once

class QCoreApplication;
class QLocale;

namespace cafe {

// Qt's own texts (the standard buttons "Yes", "No", "Cancel", the file dialog ...) in the locale's language,
// from the translations that Qt installs. False when there are none for it; English stays then.
bool installQtTranslations(QCoreApplication& app);
bool installQtTranslations(QCoreApplication& app, const QLocale& locale);

} // namespace cafe
