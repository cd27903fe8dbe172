#include "reports/GuiApplication.h"

#include <QGuiApplication>
#include <cstdlib>

#include "platform/Error.h"

namespace {

QtMessageHandler previousHandler = nullptr;

// The offscreen platform asks for a runtime folder that a batch run often
// lacks; the warning says nothing about the report, so it is dropped.
void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    if (previousHandler != nullptr) previousHandler(type, context, message);
}

}  // namespace

void EnsureGuiApplication() {
    QCoreApplication* existing = QCoreApplication::instance();
    if (existing != nullptr) {
        if (qobject_cast<QGuiApplication*>(existing) == nullptr) {
            throw EMervaneError("Reports need a graphical application object");
        }
        return;
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt keeps argc and argv for the application's lifetime; the object is
    // never destroyed, so that no static destruction order can outrun it.
    static int argc = 1;
    static char name[] = "mervane-cli";
    static char* argv[] = {name, nullptr};
    previousHandler = qInstallMessageHandler(FilterMessages);
    new QGuiApplication(argc, argv);
}
