/*
 * Loads and saves the switch flags through one table of names and member pointers, so ReadFrom and
 * WriteTo always cover the same switches under the same keys. A new switch needs both a field and
 * a row in kSwitches.
 */
#include "platform/MainWindowSwitches.h"

#include <optional>

#include "platform/PropertyStorage.h"

namespace {

struct TSwitchEntry {
    const char* Name;
    bool TMainWindowSwitches::*Member;
};

constexpr TSwitchEntry kSwitches[] = {
    {"CheckBoxApplyQuantityConstraints", &TMainWindowSwitches::CheckBoxApplyQuantityConstraints},
    {"CheckBoxAutoCorrectData", &TMainWindowSwitches::CheckBoxAutoCorrectData},
    {"CheckBoxConsolidateOrdersAfter", &TMainWindowSwitches::CheckBoxConsolidateOrdersAfter},
    {"CheckBoxConsolidateOrdersBefore", &TMainWindowSwitches::CheckBoxConsolidateOrdersBefore},
    {"CheckBoxDoBackupBeforeRestore", &TMainWindowSwitches::CheckBoxDoBackupBeforeRestore},
    {"CheckBoxExplodeDependent", &TMainWindowSwitches::CheckBoxExplodeDependent},
    {"CheckBoxValidateData", &TMainWindowSwitches::CheckBoxValidateData},
    {"CheckBoxSaveBackupsOnClose", &TMainWindowSwitches::CheckBoxSaveBackupsOnClose},
};

}  // namespace

void TMainWindowSwitches::ReadFrom(const TPropertyStorage& storage) {
    for (const TSwitchEntry& entry : kSwitches) {
        const std::optional<bool> value = storage.BoolValue(std::string(entry.Name) + ".Checked");
        // When BoolValue gives nothing, the field keeps its current value, so on a first run the
        // true defaults stay.
        if (value) this->*entry.Member = *value;
    }
}

void TMainWindowSwitches::WriteTo(TPropertyStorage& storage) const {
    for (const TSwitchEntry& entry : kSwitches) {
        storage.SetBool(std::string(entry.Name) + ".Checked", this->*entry.Member);
    }
}

TMainWindowSwitches& MainWindowSwitches() {
    // Constructed on the first call and shared by every caller.
    static TMainWindowSwitches switches;
    return switches;
}
