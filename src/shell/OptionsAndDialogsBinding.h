#pragma once
// Binds the window's commands of the "Global Options" page to the program's
// data module.

class TDataModuleMervaneDatabase;
class TFormMain;

// "Apply Options" (ButtonApplyMervaneOptionsClick): shows "Mervane will
// apply new options!", runs ApplyOptions (planning/MervaneOptions.h), shows
// "New options applied!".
void BindOptionsCommands(TFormMain& form, TDataModuleMervaneDatabase& module);
