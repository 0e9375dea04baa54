/*
 * Keeps a window's column widths in step with the width its grid widget reports. The last reported
 * width is a dynamic property of the window, and the rule that turns a width into columns is a
 * child object of it. sharedColumns computes the columns for a renderer and leaves the rule
 * behind; reportWidthTwips later runs that rule again.
 */
#include "admin/lists/GridWidth.h"

#include "admin/core/ListWindow.h"

namespace cafe::admin {

namespace {

constexpr const char* widthProperty = "currentWidthTwips";
constexpr const char* ruleName = "sharedColumnRule";

class RuleHolder final : public QObject {
public:
    RuleHolder(ColumnRule rule, QObject* parent) : QObject(parent), rule(std::move(rule))
    {
        setObjectName(QLatin1String(ruleName));
    }
    ColumnRule rule;
};

RuleHolder* ruleOf(const ListWindow& window)
{
    // RuleHolder has no Q_OBJECT macro, so findChild cannot search for its type: the name finds
    // the child and dynamic_cast confirms it.
    return dynamic_cast<RuleHolder*>(window.findChild<QObject*>(QLatin1String(ruleName), Qt::FindDirectChildrenOnly));
}

} // namespace

int currentWidthTwips(const ListWindow& window, int designWidthTwips)
{
    const QVariant width = window.property(widthProperty);
    return width.isValid() ? width.toInt() : designWidthTwips;
}

void reportWidthTwips(ListWindow& window, int widthTwips)
{
    const QVariant before = window.property(widthProperty);
    // Stored before the early returns, so a sharedColumns call that comes later finds the width
    // even when no rule exists yet.
    window.setProperty(widthProperty, widthTwips);
    if (before.isValid() && before.toInt() == widthTwips)
        return;
    const RuleHolder* holder = ruleOf(window);
    if (!holder)
        return;
    // Only the widths: titles, rows and the current row stay as the renderer left them.
    ListModel& list = window.list();
    const QList<ListColumn> columns = holder->rule(widthTwips);
    if (columns.size() != list.columns().size())
        return;
    QList<int> widths;
    for (const ListColumn& column : columns)
        widths << column.widthTwips;
    list.setColumnWidths(widths);
}

QList<ListColumn> sharedColumns(ListWindow& window, int designWidthTwips, ColumnRule rule)
{
    const QList<ListColumn> columns = rule(currentWidthTwips(window, designWidthTwips));
    if (RuleHolder* holder = ruleOf(window))
        holder->rule = std::move(rule);
    else
        new RuleHolder(std::move(rule), &window);
    return columns;
}

} // namespace cafe::admin
