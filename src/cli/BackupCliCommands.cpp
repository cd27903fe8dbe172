/*
 * Implements the backup and session commands of the command-line tool. Each command checks its
 * arguments first and then calls the matching planning command, which does the work. They all
 * share the Backups table of DataModuleDBFBackupTables. restore-backup and delete-backup use
 * GotoBackup to make the named backup the current record before the call. backup works in the
 * other order: it takes the backup, then finds the new record by the returned identifier and
 * writes the comment into it. Bad arguments raise TCliUsageError, and an unknown backup raises
 * EMervaneError.
 */
#include "cli/BackupCliCommands.h"

#include <optional>
#include <ostream>

#include "cli/CliTables.h"
#include "planning/BackupCommands.h"
#include "planning/DataModuleDBFBackupTables.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "recordbuffer/NimbBufDataset.h"

namespace {

void RequireNoArguments(const TCliContext& context, const char* command) {
    if (!context.Arguments.empty()) {
        throw TCliUsageError{std::string(command) + " takes no arguments"};
    }
}

// Needs exactly one argument that StrToIntStrict reads as an integer of at least 1. For example,
// "0" or "-3" is refused with a usage message that quotes the text as typed.
int32_t BackupIdArgument(const TCliContext& context, const char* command) {
    if (context.Arguments.size() != 1) throw TCliUsageError{std::string(command) + " takes ID"};
    const std::optional<int32_t> id = StrToIntStrict(context.Arguments[0]);
    if (!id || *id <= 0) {
        throw TCliUsageError{"ID must be a backup identifier (a whole number from 1), not \"" +
                             context.Arguments[0] + "\""};
    }
    return *id;
}

// Makes the backup the current Backups record; raises when there is none.
void GotoBackup(int32_t id) {
    // Locate leaves the found record current, and the later steps depend on that. A closed table
    // counts as "not found".
    TDbfDataSet& records = DataModuleDBFBackupTables().Backups;
    if (!records.Active() || !records.Locate("BACKUPSID", TVariant(id))) {
        throw EMervaneError("There is no backup with the identifier " + std::to_string(id));
    }
}

}  // namespace

int RunBackupCliCommand(TCliContext& context) {
    std::string comment;
    bool commented = false;
    // Only the pair "--comment TEXT" is accepted. Any other argument, or a --comment with nothing
    // after it, is a usage error. When --comment is given twice, the last text wins.
    for (size_t index = 0; index < context.Arguments.size(); ++index) {
        if (context.Arguments[index] != "--comment" || index + 1 >= context.Arguments.size()) {
            throw TCliUsageError{"unknown argument " + context.Arguments[index]};
        }
        comment = context.Arguments[++index];
        commented = true;
    }
    // A comment the Backups table cannot hold whole is refused before any
    // backup is taken.
    TDbfDataSet& list = DataModuleDBFBackupTables().Backups;
    // The length check runs only while the table is open. With a closed table, the comment is not
    // checked here.
    if (commented && list.Active()) list.FieldByName("COMMENT").CheckTypedText(comment);
    const int32_t id = RunBackupDatasetsCommand();
    // An id of zero or less means no backup record was appended. In that case the comment is never
    // written.
    if (id <= 0) return kExitFailure;
    if (commented) {
        // The new record is found again by its id, because taking the backup may have moved the
        // Backups cursor.
        GotoBackup(id);
        TDbfDataSet& records = DataModuleDBFBackupTables().Backups;
        records.Edit();
        records.FieldByName("COMMENT").SetAsString(comment);
        records.Post();
    }
    return kExitSuccess;
}

int RunBackupsListCommand(TCliContext& context) {
    RequireNoArguments(context, "backups");
    TDbfDataSet& records = DataModuleDBFBackupTables().Backups;
    // An in-memory buffer dataset gives PrintTable the fixed four columns. Every value is copied
    // as text, the integer id included.
    TNimbBufDataset list;
    list.FieldDefs().Add("BACKUPSID", TFieldType::Integer);
    list.FieldDefs().Add("BACKUPNAME", TFieldType::String, 50);
    list.FieldDefs().Add("TIMESTAMP", TFieldType::String, 19);
    list.FieldDefs().Add("COMMENT", TFieldType::String, 100);
    list.CreateDataset();
    if (records.Active()) {
        // Copies every record in table order. When Backups is closed, the list stays empty.
        for (records.First(); !records.Eof(); records.Next()) {
            list.Append();
            for (const char* field : {"BACKUPSID", "BACKUPNAME", "TIMESTAMP", "COMMENT"}) {
                list.FieldByName(field).SetAsString(records.FieldByName(field).AsString());
            }
            list.Post();
        }
    }
    PrintTable(*context.Out, list);
    return kExitSuccess;
}

int RunRestoreBackupCliCommand(TCliContext& context) {
    GotoBackup(BackupIdArgument(context, "restore-backup"));
    return RunRestoreBackupCommand() ? kExitSuccess : kExitFailure;
}

int RunDeleteBackupCommand(TCliContext& context) {
    GotoBackup(BackupIdArgument(context, "delete-backup"));
    // Only an affirmative answer deletes. Declining still exits with success.
    if (!IsAffirmative(
            Dialogs().MessageDlg("Delete record?", TMsgDlgType::Confirmation, mbOK | mbCancel))) {
        return kExitSuccess;
    }
    // Deletes whichever record GotoBackup made current.
    DataModuleDBFBackupTables().Backups.Delete();
    return kExitSuccess;
}

int RunClearBackupsCliCommand(TCliContext& context) {
    RequireNoArguments(context, "clear-backups");
    RunClearBackupsCommand();
    return kExitSuccess;
}

int RunInitialDBFExportCliCommand(TCliContext& context) {
    RequireNoArguments(context, "initial-dbf-export");
    RunInitialDBFExportCommand();
    return kExitSuccess;
}

int RunSaveSessionCliCommand(TCliContext& context) {
    RequireNoArguments(context, "save-session");
    RunSaveSessionCommand();
    return kExitSuccess;
}

int RunRestoreSessionCliCommand(TCliContext& context) {
    RequireNoArguments(context, "restore-session");
    RunRestoreSessionCommand();
    return kExitSuccess;
}
