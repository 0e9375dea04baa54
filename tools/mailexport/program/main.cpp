#include "tools/mailexport/window/MailWindow.h"
#include "ui/WidgetPrompter.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    cafe::WidgetPrompter prompter;
    cafe::mailexport::MailWindow window(prompter);
    prompter.setParent(&window);
    window.show();
    return app.exec();
}
