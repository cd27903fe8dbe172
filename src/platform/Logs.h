#pragma once
// The three progress logs of the program: the MRP log, the backup/restore log
// and the import log. The core appends lines; the window shows them in its
// memos and repaints at once; the command-line front end prints them.

#include <string>

enum class TLogKind { MRP, BackupRestore, DataImport };

class ILogSink {
  public:
    virtual ~ILogSink() = default;
    virtual void AppendLine(TLogKind kind, const std::string& line) = 0;
    virtual void ClearLog(TLogKind kind) = 0;
};

// Adds the text as a new last line of its log.
void AppendToMRPLog(const std::string& text);
void AppendToBackupLog(const std::string& text);
void AppendToImportLog(const std::string& text);
void ClearLog(TLogKind kind);

// Installs the sink (not owned); nullptr drops every line.
void SetLogSink(ILogSink* sink);
ILogSink* CurrentLogSink();

// Installs a sink for the lifetime of the object.
class TLogSinkScope {
  public:
    explicit TLogSinkScope(ILogSink& sink);
    ~TLogSinkScope();
    TLogSinkScope(const TLogSinkScope&) = delete;
    TLogSinkScope& operator=(const TLogSinkScope&) = delete;

  private:
    ILogSink* saved_;
};
