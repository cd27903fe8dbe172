#include "shell/OptionsAndDialogsBinding.h"

#include "planning/MervaneOptions.h"
#include "platform/Dialogs.h"
#include "shell/FormMain.h"

void BindOptionsCommands(TFormMain& form, TDataModuleMervaneDatabase& module) {
    TDataModuleMervaneDatabase* owner = &module;
    form.SetCommand("ButtonApplyMervaneOptionsClick", [owner]() {
        Dialogs().ShowMessage("Mervane will apply new options!");
        ApplyOptions(*owner);
        Dialogs().ShowMessage("New options applied!");
    });
}
