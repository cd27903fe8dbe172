// The desktop program mervane: refuses a second start, creates the main
// window with its data module (layout restored, session started on the
// folder Data beside the program) and runs the event loop until the window
// closes, which saves the session and the layout.

#include <QApplication>
#include <QStringList>

#include "platform/Dialogs.h"
#include "platform/MainWindowSwitches.h"
#include "platform/NumberFormat.h"
#include "platform/TextCompare.h"
#include "shell/FormMain.h"
#include "shell/MervaneProgram.h"
#include "shell/QtDialogs.h"
#include "shell/UniqueInstance.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mervane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Mervane"));

    TUniqueInstance uniqueInstance;
    if (!uniqueInstance.Start(application.arguments().mid(1))) return 0;

    InitNumberFormatFromSystem();
    InitCollationFromSystem();
    TQtDialogs dialogs;
    TDialogsScope dialogsScope(dialogs);

    TMervaneProgram program("Data", MainFormLayoutFile());
    if (!program.Started()) return 1;
    TFormMain& formMain = program.Form();
    QObject::connect(&uniqueInstance, &TUniqueInstance::OtherInstance, &formMain,
                     &TFormMain::UniqueInstance1OtherInstance);
    formMain.showMaximized();
    return application.exec();
}
