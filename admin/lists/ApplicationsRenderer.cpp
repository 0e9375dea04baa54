#include "admin/lists/ApplicationsRenderer.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ProgressWindow.h"

#include <QPointer>

namespace cafe::admin {

void renderApplications(const QStringList& applications, RenderServices& services)
{
    using C = ApplicationColumns;
    const int count = int(applications.size());
    if (count == 0) {
        services.prompter.tell(QStringLiteral("Keine Applikationen zum anzeigen."), programTitle(), Icon::Information);
        return;
    }

    QPointer<ListWindow> window = &services.windows.window(QStringLiteral("frmApplications"));
    const int half = sharedWidth(gridWidthTwips(*window), 2);
    GridFill fill(*window,
        {{QStringLiteral("Applikation ID"), 0}, {QStringLiteral("Computer ID"), 0},
            {QStringLiteral("Applikations Name"), half}, {QStringLiteral("Exe Datei"), half}},
        count);

    ProgressWindow& progress = services.progress;
    const bool ownRun = progress.begin();
    progress.setMinimum(1);
    progress.setMaximum(count + 1);
    progress.show();
    progress.setCancel(false);

    for (int row = 1; row <= count; ++row) {
        const QStringList f = recordFields(applications.at(row - 1), C::Count);
        if (const std::optional<int> id = plainWholeNumber(f.value(C::ApplicationID)))
            fill.setText(row, C::ApplicationID, QString::number(*id));
        if (const std::optional<int> id = plainWholeNumber(f.value(C::ComputerID)))
            fill.setText(row, C::ComputerID, QString::number(*id));
        fill.set(row, C::AppName, Cell{f.value(C::AppName), -1, Qt::AlignLeft | Qt::AlignBottom});
        fill.set(row, C::AppExeName, Cell{f.value(C::AppExeName), -1, Qt::AlignHCenter | Qt::AlignTop});
        if (progress.getCancel())
            break;
        progress.setValue(row);
        progress.setLblRender(QStringLiteral("Anzeige: ") + f.value(C::AppName));
        services.processEvents();
        if (!window)
            break;
    }

    progress.hide();
    if (ownRun)
        progress.end();
    if (!window)
        return;
    fill.publish();
    window->setCaption(countedCaption(window->caption(), count, nullptr));
    window->list().setCurrentRow(-1);
    window->show();
}

FillOutcome fillApplication(const QStringList& applications, FieldForm& form, Prompter& prompter)
{
    for (const QString& record : applications) {
        const QStringList f = recordFields(record, ApplicationColumns::Count);
        if (f.size() < ApplicationColumns::Count || !plainWholeNumber(f.at(0)) || !plainWholeNumber(f.at(1))) {
            prompter.tell(renderErrorText(), programTitle(), Icon::Critical);
            return FillOutcome::Failed;
        }
        form.setField(QStringLiteral("txtAppName"), f.at(2));
        form.setField(QStringLiteral("txtAppExeName"), f.at(3));
    }
    return applications.isEmpty() ? FillOutcome::Empty : FillOutcome::Filled;
}

} // namespace cafe::admin
