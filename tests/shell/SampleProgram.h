#pragma once
// The program started on a copy of the sample plant, with scripted dialogs,
// and small readers of what its grids show.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "ShellTests.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "platform/FileSystem.h"
#include "platform/ScriptedDialogs.h"
#include "shell/DataGrid.h"
#include "shell/DataGridModel.h"
#include "shell/FormMain.h"
#include "shell/MervaneProgram.h"

#ifndef MERVANE_SOURCE_DIR
#define MERVANE_SOURCE_DIR "."
#endif

// A copy of the sample plant (or an empty data folder: a first run) and the
// program started on it; the messages of the start are cleared unless
// keepMessages. change, when given, alters the folder before the start.
struct TSampleProgram {
    QTemporaryDir Folder;
    TScriptedDialogs Dialogs;
    TDialogsScope DialogsScope{Dialogs};
    std::unique_ptr<TMervaneProgram> Program;

    explicit TSampleProgram(bool withSamplePlant = true,
                            const std::function<void(const QString& folder)>& change = {},
                            bool keepMessages = false) {
        const QString sample = QStringLiteral(MERVANE_SOURCE_DIR "/examples/bicycle-workshop");
        for (const QString& name : QDir(sample).entryList(QDir::Files)) {
            if (withSamplePlant) QFile::copy(sample + "/" + name, Folder.filePath(name));
        }
        if (change) change(Folder.path());
        Program =
            std::make_unique<TMervaneProgram>(Folder.path().toStdString() + "/", LayoutPath());
        if (!keepMessages) Dialogs.Clear();
    }

    std::string LayoutPath() const {
        return Folder.filePath("SessionProperties/MainForm.xml").toStdString();
    }
    std::string Table(const char* name) const {
        return ReadWholeFile(Folder.filePath(QString("%1.csv").arg(name)).toStdString());
    }
    TFormMain& Form() { return Program->Form(); }
    TDataModuleMervaneDatabase& Module() { return Program->Module(); }
    TDataGridModel& Model(const char* grid) { return *Form().Grid(grid)->GridModel(); }
};

inline QModelIndex Cell(TDataGridModel& model, int row, const char* field) {
    return model.index(row, model.ColumnOfField(field));
}

inline QStringList Texts(TDataGridModel& model, const char* field) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        texts << model.data(Cell(model, row, field)).toString();
    }
    return texts;
}

inline int RowOf(TDataGridModel& model, const char* field, const QString& text) {
    return static_cast<int>(Texts(model, field).indexOf(text));
}

// Fills the result grids: every order active, a full calculation, the
// materials usage list.
inline void CalculateEverything(TSampleProgram& program) {
    AppendAllOrdersThroughTheWindow(program.Form(), program.Dialogs);
    program.Dialogs.Answers = {TModalResult::OK};
    QVERIFY(program.Form().RunCommand("ButtonCalculateMRPClick"));
    QVERIFY(program.Form().RunCommand("ButtonRecalculateUniqueComponentsClick"));
    program.Dialogs.Clear();
}
