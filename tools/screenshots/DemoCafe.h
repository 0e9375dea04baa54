#pragma once

#include <QString>
#include <QTemporaryDir>

namespace cafe::screenshots {

// A cafe database (SQLite in a temporary folder) with a few computers, accounts and orders, for pictures of
// windows that show real rows. It goes away with the object.
class DemoCafe {
public:
    // Throws (DbError, std::runtime_error) when the database cannot be made.
    DemoCafe();

    QString locator() const { return m_locator; }
    QString folder() const { return m_dir.path(); }

private:
    void fill();

    QTemporaryDir m_dir;
    QString m_locator;
};

} // namespace cafe::screenshots
