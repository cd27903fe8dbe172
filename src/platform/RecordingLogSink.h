#pragma once
// A log sink that keeps every line, for tests.

#include <string>
#include <vector>

#include "platform/Logs.h"

class TRecordingLogSink : public ILogSink {
  public:
    std::vector<std::string> MRP;
    std::vector<std::string> BackupRestore;
    std::vector<std::string> DataImport;

    void AppendLine(TLogKind kind, const std::string& line) override;
    void ClearLog(TLogKind kind) override;
    std::vector<std::string>& Lines(TLogKind kind);
};
