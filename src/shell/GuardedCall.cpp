#include "shell/GuardedCall.h"

#include <exception>
#include <string>

#include "platform/Dialogs.h"
#include "platform/Error.h"

namespace {

// Shows the message without letting a failure of the box itself escape.
void Report(const std::string& message) {
    try {
        Dialogs().ShowMessage(message);
    } catch (...) {
    }
}

}  // namespace

bool GuardedCall(const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& error) {
        Report(error.what());
    } catch (...) {
        Report("Unknown error");
    }
    return false;
}
