#include "tools/mailexport/MailExportPresenter.h"

#include "engine/Schema.h"
#include "platform/Database.h"
#include "tools/testing/RecordingPrompter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace cafe;
using namespace cafe::mailexport;

namespace {

class MailExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("cafe.db"));
        engine::Schema::createCafeDatabase(m_db, 1, QStringLiteral("Testcafe"));
        m_out = m_dir.filePath(QStringLiteral("mail.txt"));
    }

    void addAddresses(const QList<QVariant>& addresses)
    {
        Database db = Database::open(m_db);
        for (const QVariant& a : addresses)
            db.exec(QStringLiteral("INSERT INTO Tbl_Users (LastName, EmailAddress) VALUES ('x', ?)"), {a});
    }

    std::optional<QByteArray> written() const
    {
        QFile f(m_out);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return f.readAll();
    }

    QTemporaryDir m_dir;
    QString m_db;
    QString m_out;
    test::RecordingPrompter m_prompter;
};

struct ExportCase {
    const char* name;
    QList<QVariant> addresses;
    QString separator;
    QByteArray line; // empty: no file
    QString message;
};

TEST_F(MailExportTest, WritesTheAddressesInOneSortedLine)
{
    const QVariant null;
    const std::vector<ExportCase> cases = {
        {"reverse order, empty and NULL skipped", {"zeta@example.org", "alpha@example.org", "", null}, ";",
         "alpha@example.org;zeta@example.org\r\n", kExportDone},
        {"comma and blank", {"b@x.org", "a@x.org"}, ", ", "a@x.org, b@x.org\r\n", kExportDone},
        {"one address alone", {"solo@x.org"}, ";", "solo@x.org\r\n", kExportDone},
        {"letter case ignored in the order", {"Bob@x.org", "alice@x.org"}, ";", "alice@x.org;Bob@x.org\r\n",
         kExportDone},
        {"duplicates kept, UTF-8", {"müller@x.org", "müller@x.org"}, ";",
         QStringLiteral("müller@x.org;müller@x.org\r\n").toUtf8(), kExportDone},
        {"no address", {"", null}, ";", {}, kNoAddresses},
    };
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            Database db = Database::open(m_db);
            db.exec(QStringLiteral("DELETE FROM Tbl_Users"));
        }
        QFile::remove(m_out);
        m_prompter.questions.clear();
        addAddresses(c.addresses);

        MailExportPresenter presenter(m_prompter);
        presenter.exportClicked(m_db, m_out, c.separator);

        ASSERT_EQ(m_prompter.texts(), QStringList{c.message});
        EXPECT_EQ(m_prompter.questions.first().icon, c.line.isEmpty() ? Icon::Exclamation : Icon::Information);
        if (c.line.isEmpty())
            EXPECT_FALSE(written().has_value());
        else
            EXPECT_EQ(written().value_or("<no file>"), c.line);
    }
}

TEST_F(MailExportTest, AnEmptyFieldIsRefusedBeforeAnythingOpens)
{
    MailExportPresenter presenter(m_prompter);
    const QString missing = m_dir.filePath(QStringLiteral("nothing.db"));
    presenter.exportClicked(missing, m_out, QString());
    presenter.exportClicked(missing, QString(), QStringLiteral(";"));
    presenter.exportClicked(QString(), m_out, QStringLiteral(";"));
    EXPECT_EQ(m_prompter.texts(), QStringList(3, kFillAllFields));
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(MailExportTest, AnExistingFileIsReplacedWhole)
{
    {
        QFile f(m_out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'o'));
    }
    addAddresses({"a@x.org"});
    MailExportPresenter presenter(m_prompter);
    presenter.exportClicked(m_db, m_out, QStringLiteral(";"));
    EXPECT_EQ(written().value_or(""), "a@x.org\r\n");
}

TEST_F(MailExportTest, AFailedWriteLeavesTheOldFileAndReportsTheError)
{
    addAddresses({"a@x.org"});
    // A target inside a missing folder cannot be written.
    const QString target = m_dir.filePath(QStringLiteral("missing/mail.txt"));
    MailExportPresenter presenter(m_prompter);
    presenter.exportClicked(m_db, target, QStringLiteral(";"));
    ASSERT_EQ(m_prompter.questions.size(), 1);
    EXPECT_EQ(m_prompter.questions.first().icon, Icon::Critical);
    EXPECT_TRUE(m_prompter.questions.first().text.startsWith(kErrorIntro + QStringLiteral("\r\n\r\n")));
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(MailExportTest, AMissingDatabaseIsReportedWithItsText)
{
    MailExportPresenter presenter(m_prompter);
    presenter.exportClicked(m_dir.filePath(QStringLiteral("nothing.db")), m_out, QStringLiteral(";"));
    ASSERT_EQ(m_prompter.questions.size(), 1);
    const Question& q = m_prompter.questions.first();
    EXPECT_EQ(q.icon, Icon::Critical);
    EXPECT_TRUE(q.text.startsWith(kErrorIntro + QStringLiteral("\r\n\r\n")));
    EXPECT_GT(q.text.size(), kErrorIntro.size() + 4);
    EXPECT_FALSE(written().has_value());
}

} // namespace
