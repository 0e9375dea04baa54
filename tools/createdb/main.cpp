/*
 * Turns the command line into one of three jobs on the database that the locator names: create a
 * cafe database, create a local workstation database, or upgrade an existing one. The Schema
 * functions do the work; main() only picks one, reports on standard output and turns exceptions
 * into a message on standard error. The exit code tells the outcome: 0 for success, 1 for a failed
 * job, 2 for arguments that cannot be used.
 */
#include "platform/Database.h"
#include "schema/Schema.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <exception>

namespace {

int usage(QTextStream& err)
{
    err << "Usage: createcafedb <locator> [cafeId] [longName]\n"
           "       createcafedb --local <locator>\n"
           "       createcafedb --upgrade <locator>\n"
           "The locator is an SQLite file path or a PostgreSQL connection string\n"
           "(postgresql://... or key=value pairs); a PostgreSQL database must exist and be empty.\n"
           "--upgrade brings an existing cafe or local database up to date (name keys, indexes, collations).\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    // The flags are taken out wherever they stand, so what remains is positional: locator, cafe
    // ID, long name.
    QStringList args = app.arguments().mid(1);
    const bool local = args.removeAll(QStringLiteral("--local")) > 0;
    const bool upgrade = args.removeAll(QStringLiteral("--upgrade")) > 0;
    // With a flag only the locator may remain, without one up to three arguments. A first argument
    // that still begins with a dash is an unknown option, so "--help" prints the usage and is not
    // taken for a file path.
    if (args.isEmpty() || args.size() > (local || upgrade ? 1 : 3) || args.first().startsWith(QLatin1Char('-'))
        || (local && upgrade))
        return usage(err);

    const QString locator = args.at(0);
    int cafeId = cafe::engine::Schema::defaultCafeId;
    if (args.size() > 1) {
        bool ok = false;
        cafeId = args.at(1).toInt(&ok);
        if (!ok) {
            err << "createcafedb: the cafe ID must be a whole number, not \"" << args.at(1) << "\".\n";
            return 2;
        }
    }
    const QString longName = args.size() > 2 ? args.at(2) : cafe::engine::Schema::defaultLongName();

    // Never echo a PostgreSQL locator: it may carry a password.
    const QString where = cafe::Database::isPostgreSQLLocator(locator) ? QStringLiteral("on PostgreSQL") : locator;
    try {
        if (upgrade) {
            const QStringList done = cafe::engine::Schema::upgradeAt(locator);
            for (const QString& step : done)
                out << "  " << step << "\n";
            out << (done.isEmpty() ? "The database " + where + " is up to date.\n"
                                   : "Upgraded the database " + where + ".\n");
        } else if (local) {
            cafe::engine::Schema::createLocalDatabase(locator);
            out << "Created the local workstation database " << where << ".\n";
        } else {
            cafe::engine::Schema::createCafeDatabase(locator, cafeId, longName);
            out << "Created the cafe database " << where << " for cafe " << cafeId << " (" << longName << ").\n";
        }
    } catch (const cafe::DbError& e) {
        // Caught ahead of std::exception so that the error number is printed too.
        err << "createcafedb: error " << e.number() << ": " << e.text() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "createcafedb: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
