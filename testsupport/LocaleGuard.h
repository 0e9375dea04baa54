#pragma once

#include <QLocale>

namespace cafe::test {

// Pins QLocale() for a scope and puts back the previous default when it ends.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) : m_previous(QLocale()) { QLocale::setDefault(locale); }
    explicit LocaleGuard(const char* name) : LocaleGuard(QLocale(QString::fromLatin1(name))) {}
    ~LocaleGuard() { QLocale::setDefault(m_previous); }

    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

private:
    QLocale m_previous;
};

} // namespace cafe::test
