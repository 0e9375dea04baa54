#pragma once

#include "admin/core/FieldForm.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace cafe::admin {

// The logic of the developer's code generator frmCodeBuilder. Each generator builds one block of source text
// from the text boxes txtObjectName, txtID and txtActive and, where it needs them, the columns of the table
// named in txtObjectName, and puts it on top of txtCode. The text is for the developer to copy; nothing of it
// is ever run.
class CodeBuilder final : public QObject {
    Q_OBJECT
public:
    // The columns of a table in their order; empty when there is no such table or it cannot be read.
    using ColumnSource = std::function<QStringList(const QString& table)>;

    static QString caption() { return QStringLiteral("Code Builder"); }
    // The menu entries' objectNames and captions, in menu order, with the menu each belongs to.
    struct Entry {
        const char* menu;
        const char* control;
        const char* text;
    };
    static const QList<Entry>& entries();

    // Without a source, the columns come from the database of DataBase/DataBaseName, read when asked.
    explicit CodeBuilder(FieldForm& form, ColumnSource columns = {}, QObject* parent = nullptr);

    // A menu entry by its objectName; an unknown one does nothing.
    void run(const QString& control);

    void BuildInsertQuery(const QString& objectName);
    void BuildUpdateQuery(const QString& objectName, const QString& rowIdentifier);
    void BuildUpdateFunctionHeader(const QString& objectName);
    void BuildInsertFunctionHeader(const QString& objectName);
    void BuildDeleteFunction(const QString& objectName, const QString& rowIdentifier, const QString& activeColumn);
    void BuildEscapeQuotes(const QString& objectName);
    void BuildRegistrySetGet();
    void BuildUIFieldNames(const QString& objectName);
    void BuildUIFieldList(const QString& objectName);
    void BuildEditUserInterface(const QString& objectName);

    QStringList getTableCols(const QString& table) const;
    // TouristInfoHeader -> TOURIST_INFO_HEADER.
    static QString constantName(const QString& objectName);

    // The column names of `table` in the database at `locator` (an SQLite file or a PostgreSQL locator), on a
    // read-only connection of its own. The name must be one of the database's tables.
    static QStringList readTableColumns(const QString& locator, const QString& table);

private:
    void put(const QString& block, int breaks);
    QString functionHeader(const QString& head, const QString& objectName) const;

    FieldForm& m_form;
    ColumnSource m_columns;
};

} // namespace cafe::admin
