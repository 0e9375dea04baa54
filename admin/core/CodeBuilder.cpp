/*
 * Writes Visual Basic source text from a table's column names and collects it in the text box
 * txtCode. run() takes the name of a menu entry, reads the object, row identifier and active
 * column from the form, and calls the matching builder. Most builders fetch the columns through
 * getTableCols(), turn each into a piece of code and pass the block to put(), which sets it above
 * what the box already holds. Missing columns stop nothing: the builder then puts out its frame
 * without them.
 */
#include "admin/core/CodeBuilder.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/BackgroundCall.h"
#include "platform/Database.h"

namespace cafe::admin {

namespace {

const QString crlf = QStringLiteral("\r\n");
const QChar quote = QLatin1Char('"');
const QChar tab = QLatin1Char('\t');

QString lines(const QStringList& list)
{
    return list.join(crlf);
}

QString breaks(int n)
{
    return crlf.repeated(n);
}

} // namespace

// The second text of each row is a name that run() compares with, so a name changed here must be
// changed there too.
const QList<CodeBuilder::Entry>& CodeBuilder::entries()
{
    static const QList<Entry> list{
        {"mnuTools", "mnuToolsBuildInsertQuery", "Build Insert Query"},
        {"mnuTools", "mnuToolsBuildUpdateQuery", "Build Update Query"},
        {"mnuFunctions", "mnuToolsBuildUpdateFunctionHeader", "Build Update Function"},
        {"mnuFunctions", "mnuToolsBuildInsertFunctionHeader", "Build Insert Function"},
        {"mnuFunctions", "mnuToolsBuildDeleteFunction", "Build Delete Function"},
        {"mnuFunctions", "mnuBuildEscapeQuotes", "Build Escape Quotes Function"},
        {"mnuFunctions", "mnuBuildRegistrySetGet", "Build Registry Set/Get Functions"},
        {"mnuUserInterface", "mnuToolsUIFieldNames", "Build User Interface Field Names"},
        {"mnuUserInterface", "mnuToolsUserInterFaceFieldList", "Build User Interface Field List"},
        {"mnuUserInterface", "mnuToolsBuildEditUserInterFaceAssignment", "Build Edit User Interface Assignment"},
    };
    return list;
}

CodeBuilder::CodeBuilder(FieldForm& form, ColumnSource columns, QObject* parent)
    : QObject(parent), m_form(form), m_columns(std::move(columns))
{
}

// A name that matches no branch leaves the code box as it is. The match is exact, including upper
// and lower case.
void CodeBuilder::run(const QString& control)
{
    const QString object = m_form.field(QStringLiteral("txtObjectName")).toString();
    const QString id = m_form.field(QStringLiteral("txtID")).toString();
    const QString active = m_form.field(QStringLiteral("txtActive")).toString();
    if (control == QLatin1String("mnuToolsBuildInsertQuery"))
        BuildInsertQuery(object);
    else if (control == QLatin1String("mnuToolsBuildUpdateQuery"))
        BuildUpdateQuery(object, id);
    else if (control == QLatin1String("mnuToolsBuildUpdateFunctionHeader"))
        BuildUpdateFunctionHeader(object);
    else if (control == QLatin1String("mnuToolsBuildInsertFunctionHeader"))
        BuildInsertFunctionHeader(object);
    else if (control == QLatin1String("mnuToolsBuildDeleteFunction"))
        BuildDeleteFunction(object, id, active);
    else if (control == QLatin1String("mnuBuildEscapeQuotes"))
        BuildEscapeQuotes(object);
    else if (control == QLatin1String("mnuBuildRegistrySetGet"))
        BuildRegistrySetGet();
    else if (control == QLatin1String("mnuToolsUIFieldNames"))
        BuildUIFieldNames(object);
    else if (control == QLatin1String("mnuToolsUserInterFaceFieldList"))
        BuildUIFieldList(object);
    else if (control == QLatin1String("mnuToolsBuildEditUserInterFaceAssignment"))
        BuildEditUserInterface(object);
}

// The newest block goes on top. With n = 3, block A over old text B gives A, two blank lines, then
// B. An empty block still adds its line breaks.
void CodeBuilder::put(const QString& block, int n)
{
    const QString old = m_form.field(QStringLiteral("txtCode")).toString();
    m_form.setField(QStringLiteral("txtCode"), block + breaks(n) + old);
}

// A column source given to the constructor takes the place of the database altogether, even when
// it returns nothing. Without one, the locator comes from the settings, and a failure to read it
// counts as a table without columns.
QStringList CodeBuilder::getTableCols(const QString& table) const
{
    if (m_columns)
        return m_columns(table);
    QString locator;
    try {
        locator = AdminSettings::readDataBaseName();
    } catch (...) {
        return {};
    }
    return readTableColumns(locator, table);
}

// For table T with columns a and b the last line reads "('" & a & "','" & b & "')". Each column
// name doubles as a Visual Basic variable, which matches the parameters functionHeader() writes.
// The first two lines end in the continuation sign, so the three form one expression.
void CodeBuilder::BuildInsertQuery(const QString& objectName)
{
    const QStringList cols = getTableCols(objectName);
    QString values;
    for (int i = 0; i < cols.size(); ++i)
        values += (i ? QStringLiteral(",") : QString()) + QStringLiteral("'") + quote + QStringLiteral(" & ")
            + cols.at(i) + QStringLiteral(" & ") + quote + QStringLiteral("'");
    put(lines({quote + QStringLiteral("INSERT INTO ") + objectName + QStringLiteral(" (") + cols.join(QStringLiteral(", "))
                  + QStringLiteral(")") + quote + QStringLiteral(" & _ "),
            quote + QStringLiteral(" VALUES ") + quote + QStringLiteral(" & _ "),
            quote + QStringLiteral("(") + values + QStringLiteral(")") + quote}),
        3);
}

// For table T, columns a and b and identifier id this gives "UPDATE T SET a='" & a & "',b='" & b &
// "' WHERE id=" & id. The column values stand in single quotes, the identifier's value does not.
void CodeBuilder::BuildUpdateQuery(const QString& objectName, const QString& rowIdentifier)
{
    QStringList parts;
    for (const QString& c : getTableCols(objectName))
        parts.append(c + QStringLiteral("='") + quote + QStringLiteral(" & ") + c + QStringLiteral(" & ") + quote
            + QStringLiteral("'"));
    put(quote + QStringLiteral("UPDATE ") + objectName + QStringLiteral(" SET ") + parts.join(QLatin1Char(','))
            + QStringLiteral(" WHERE ") + rowIdentifier + QStringLiteral("=") + quote + QStringLiteral(" & ")
            + rowIdentifier,
        3);
}

// The head ends in an open bracket that is closed here after the parameters. Columns a and b give
// "a As Variant , _" and, on the next line after a tab, "b As Variant )".
QString CodeBuilder::functionHeader(const QString& head, const QString& objectName) const
{
    const QStringList cols = getTableCols(objectName);
    // value(0) gives an empty string for an empty list, where at(0) would be out of range; the
    // result is then a Sub without parameters.
    QString text = head + cols.value(0);
    if (!cols.isEmpty())
        text += QStringLiteral(" As Variant ");
    for (int i = 1; i < cols.size(); ++i)
        text += QStringLiteral(", _") + crlf + tab + cols.at(i) + QStringLiteral(" As Variant ");
    text += QStringLiteral(")");
    return lines({text, QString(), QStringLiteral("On Error Goto ErrorHandler"), QString(), QString(), QString(),
        QStringLiteral("Exit Sub"), QString(), QStringLiteral("ErrorHandler:"), QString(), QStringLiteral("End Sub")});
}

void CodeBuilder::BuildUpdateFunctionHeader(const QString& objectName)
{
    put(functionHeader(QStringLiteral("Public Sub Update ("), objectName), 3);
}

void CodeBuilder::BuildInsertFunctionHeader(const QString& objectName)
{
    put(functionHeader(QStringLiteral("Public Sub Add ("), objectName), 3);
}

// The generated Sub deletes no rows: it sets the active column to 0 for each identifier in a
// collection. With T, ID and Act the statement is "UPDATE T SET Act=0 WHERE ID=" & IDs(i), where
// the added s names the collection parameter. It counts from 1, as Visual Basic collections do.
// The table's columns are not needed, so this works without a database.
void CodeBuilder::BuildDeleteFunction(const QString& objectName, const QString& rowIdentifier,
                                      const QString& activeColumn)
{
    const QString& id = rowIdentifier;
    put(lines({QStringLiteral("Public Sub Delete (") + id + QStringLiteral("s As Collection)"), QString(),
            QStringLiteral("On error goto ErrorHandler"), QString(), tab + QStringLiteral("Dim i as Long "),
            tab + QStringLiteral("Dim Command as ADODB.Command"), QString(), QString(),
            tab + QStringLiteral("For i =1 to ") + id + QStringLiteral("s.Count"), QString(),
            QString(tab) + tab + QStringLiteral("Command.CommandText =") + quote + QStringLiteral("UPDATE ") + objectName
                + QStringLiteral(" SET ") + activeColumn + QStringLiteral("=0 WHERE ") + id + QStringLiteral("=")
                + quote + QStringLiteral(" & ") + id + QStringLiteral("s(i)"),
            QString(), QString(tab) + tab + QStringLiteral("Call Command.Execute"), QString(),
            tab + QStringLiteral("Next i"), QString(), tab + QStringLiteral("Set Command = nothing"), QString(),
            QStringLiteral("Exit Sub"), QString(), QStringLiteral("ErrorHandler:"), QString(), QString(), QString(),
            QStringLiteral("End sub")}),
        4);
}

// One line for each column, such as a = EscapeQuotes(a), using the same variable names as the
// insert and update queries. The block begins with a line break because each line brings its own
// in front.
void CodeBuilder::BuildEscapeQuotes(const QString& objectName)
{
    QString block;
    for (const QString& c : getTableCols(objectName))
        block += crlf + c + QStringLiteral(" = EscapeQuotes(") + c + QStringLiteral(")");
    put(block, 3);
}

// The txt prefix plus the column name is the control name that the field list and the edit
// assignment also use; the three must agree.
void CodeBuilder::BuildUIFieldNames(const QString& objectName)
{
    QString block;
    for (const QString& c : getTableCols(objectName))
        block += crlf + QStringLiteral("txt") + c;
    put(block, 3);
}

// Every item brings its comma in front, so columns a and b give ", me.txta, me.txtb", ready to
// follow an earlier argument.
void CodeBuilder::BuildUIFieldList(const QString& objectName)
{
    QString block;
    for (const QString& c : getTableCols(objectName))
        block += QStringLiteral(", me.txt") + c;
    put(block, 3);
}

// Column a gives .txta = Recordset("a"). The leading dot makes the lines valid only inside a
// Visual Basic With block.
void CodeBuilder::BuildEditUserInterface(const QString& objectName)
{
    QString block;
    for (const QString& c : getTableCols(objectName))
        block += crlf + QStringLiteral(".txt") + c + QStringLiteral(" = Recordset(") + quote + c + quote
            + QStringLiteral(")");
    put(block, 3);
}

// An underscore goes before each capital except at the start: PrinterName becomes PRINTER_NAME,
// and DBName becomes D_B_NAME. Digits equal their own lower case and get none.
QString CodeBuilder::constantName(const QString& objectName)
{
    QString name;
    for (qsizetype i = 0; i < objectName.size(); ++i) {
        const QChar c = objectName.at(i);
        if (i > 0 && c != c.toLower())
            name += QLatin1Char('_');
        name += c.toUpper();
    }
    return name;
}

// Setter and getter both name the generated constant, so they use the same registry key. For
// PrinterName the constant is PRINTER_NAME with the value "PrinterName", and the procedures are
// setPrinterName and getPrinterName. $APPNAME$ and $SECTION$ go into the text as they stand.
void CodeBuilder::BuildRegistrySetGet()
{
    const QString object = m_form.field(QStringLiteral("txtObjectName")).toString();
    const QString constant = constantName(object);
    const QString constLine =
        QStringLiteral("Public Const ") + constant + QStringLiteral(" As String =") + quote + object + quote;
    const QString setter = lines({QStringLiteral("Public sub set") + object + QStringLiteral(" (Value as String)"),
        QString(), tab + QStringLiteral("On error resume next"), QString(),
        tab + QStringLiteral("Call SaveSetting($APPNAME$,$SECTION$,") + constant + QStringLiteral(",Value)"), QString(),
        QStringLiteral("End Sub")});
    const QString getter = lines({QStringLiteral("Public Function get") + object + QStringLiteral("() as String"),
        QString(), tab + QStringLiteral("On error resume next"), QString(),
        tab + QStringLiteral("get") + object + QStringLiteral(" = GetSetting($APPNAME$,$SECTION$,") + constant
            + QStringLiteral(",") + quote + quote + QStringLiteral(")"),
        QString(), QStringLiteral("End Function")});
    put(constLine + breaks(3) + setter + breaks(3) + getter, 3);
}

QStringList CodeBuilder::readTableColumns(const QString& locator, const QString& table)
{
    // A blank locator or table name ends here, before a connection is tried.
    if (locator.trimmed().isEmpty() || table.trimmed().isEmpty())
        return {};
    try {
        // On the counter's worker: the window does not wait on the server.
        QStringList columns;
        // Filling the local list by reference works because run() returns only after the work has
        // ended. It also rethrows the work's exception here, which lets the catch below turn a
        // DbError into an empty list; other exceptions go on to the caller.
        BackgroundCall::run([&] { columns = Database::open(locator, Database::OpenMode::ReadOnly).columnsOf(table); });
        return columns;
    } catch (const DbError&) {
        return {};
    }
}

} // namespace cafe::admin
