#include "common/QtTranslations.h"
#include "testsupport/UiApplication.h"

#include <QAbstractButton>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

QStringList buttonTexts(QMessageBox::StandardButtons buttons)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Zorvane"), QStringLiteral("?"), buttons);
    QStringList texts;
    for (QAbstractButton* b : box.buttons())
        texts << b->text().remove(QLatin1Char('&'));
    texts.sort();
    return texts;
}

// A German question box answers "Ja" and "Nein", not Qt's English defaults.
TEST(QtTranslationsTest, GermanStandardButtonsOnceQtsOwnTranslationsAreInstalled)
{
    QApplication& app = cafe::test::uiApplication();
    const QStringList english = buttonTexts(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // A language Qt has no translation for keeps the English texts.
    EXPECT_FALSE(cafe::installQtTranslations(app, QLocale(QLocale::Zulu, QLocale::SouthAfrica)));
    EXPECT_EQ(buttonTexts(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel), english);
    ASSERT_TRUE(cafe::installQtTranslations(app, QLocale(QStringLiteral("de_DE"))))
        << "qt6-translations-l10n is missing (scripts/install-deps.sh installs it)";
    EXPECT_EQ(buttonTexts(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel),
        (QStringList{QStringLiteral("Abbrechen"), QStringLiteral("Ja"), QStringLiteral("Nein")}));
    // The other tests of this program keep Qt's English.
    for (QTranslator* t : app.findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

} // namespace
