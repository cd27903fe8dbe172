/*
 * Routes each log line to the memo of its kind, keeps that memo scrolled to its last line and
 * repaints at once. An MRP line first runs OnMRPLine, and that result chooses between repainting
 * the window target and repainting only the memo.
 */
#include "shell/MemoLogSink.h"

#include <QPlainTextEdit>
#include <QScrollBar>

#include "shell/QtText.h"

TMemoLogSink::TMemoLogSink(QPlainTextEdit* mrpLog, QPlainTextEdit* backupLog,
                           QPlainTextEdit* importLog, QWidget* repaintTarget)
    : mrpLog_(mrpLog),
      backupLog_(backupLog),
      importLog_(importLog),
      repaintTarget_(repaintTarget) {}

// DataImport, and any value not matched above, falls through to the import memo.
QPlainTextEdit* TMemoLogSink::Memo(TLogKind kind) const {
    switch (kind) {
        case TLogKind::MRP:
            return mrpLog_;
        case TLogKind::BackupRestore:
            return backupLog_;
        case TLogKind::DataImport:
            break;
    }
    return importLog_;
}

void TMemoLogSink::AppendLine(TLogKind kind, const std::string& line) {
    // OnMRPLine runs before the memo lookup, so the MRP tab can change even when the MRP memo is
    // null.
    const bool pageChanged = kind == TLogKind::MRP && OnMRPLine && OnMRPLine();
    QPlainTextEdit* memo = Memo(kind);
    if (memo == nullptr) return;
    memo->appendPlainText(ToQString(line));
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
    QWidget* target = pageChanged && repaintTarget_ != nullptr ? repaintTarget_ : memo;
    if (target->isVisible()) target->repaint();
}

void TMemoLogSink::ClearLog(TLogKind kind) {
    QPlainTextEdit* memo = Memo(kind);
    if (memo != nullptr) memo->clear();
}
