#pragma once
// The window's log sink: each line is added as the new last line of its memo
// (MemoMRPLog, MemoBackupRestoreLog, MemoDataImportLog) and repainted at
// once, so lines appear while a long operation still runs. Repainting
// processes no input. An MRP line first calls OnMRPLine (the window makes
// the MRP log tab active there); when that changed the page, the whole
// window is repainted, otherwise only the memo, which is all that changed.

#include <functional>

#include "platform/Logs.h"

class QPlainTextEdit;
class QWidget;

class TMemoLogSink : public ILogSink {
  public:
    TMemoLogSink(QPlainTextEdit* mrpLog, QPlainTextEdit* backupLog, QPlainTextEdit* importLog,
                 QWidget* repaintTarget);

    // Returns true when it changed what the window shows beyond the memo.
    std::function<bool()> OnMRPLine;

    void AppendLine(TLogKind kind, const std::string& line) override;
    void ClearLog(TLogKind kind) override;
    QPlainTextEdit* Memo(TLogKind kind) const;

  private:
    QPlainTextEdit* mrpLog_;
    QPlainTextEdit* backupLog_;
    QPlainTextEdit* importLog_;
    QWidget* repaintTarget_;
};
