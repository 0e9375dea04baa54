#include "engine/Registration.h"
#include "tools/display/window/StartWindow.h"
#include "ui/WidgetPrompter.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    cafe::KolmDataEngine::registerClasses();
    cafe::SystemClock clock;
    cafe::WidgetPrompter prompter;
    cafe::display::StartWindow window(prompter, clock);
    prompter.setParent(&window);
    window.show();
    return app.exec();
}
