// The desktop program mervane: refuses a second start, creates the main
// window, restores its layout and runs the event loop until it closes.

#include <QApplication>
#include <QStringList>

#include "platform/Dialogs.h"
#include "platform/MainWindowSwitches.h"
#include "platform/NumberFormat.h"
#include "shell/FormMain.h"
#include "shell/QtDialogs.h"
#include "shell/UniqueInstance.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mervane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Mervane"));

    TUniqueInstance uniqueInstance;
    if (!uniqueInstance.Start(application.arguments().mid(1))) return 0;

    InitNumberFormatFromSystem();
    TQtDialogs dialogs;
    TDialogsScope dialogsScope(dialogs);

    TFormMain formMain;
    QObject::connect(&uniqueInstance, &TUniqueInstance::OtherInstance, &formMain,
                     &TFormMain::UniqueInstance1OtherInstance);
    formMain.RestoreLayout(MainFormLayoutFile());
    formMain.showMaximized();
    return application.exec();
}
