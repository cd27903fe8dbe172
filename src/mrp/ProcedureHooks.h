#pragma once
// Connects the calculation procedures to the hooks through which the record
// rules and the session restore of the planning layer call them. The desktop
// program and mervane-cli call it once at start-up, before the session is
// restored.

void InstallCalculationProcedureHooks();
