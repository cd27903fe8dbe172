/*
 * Routes the three progress logs to one process-wide sink. Each Append function tags its line with
 * a TLogKind and forwards it, or drops it when no sink is installed. TLogSinkScope saves the
 * previous sink and restores it on destruction, so nested scopes must end in reverse order.
 */
#include "platform/Logs.h"

#include "platform/RecordingLogSink.h"

namespace {

// Not owned; the caller keeps the sink alive while it is installed.
ILogSink* currentSink = nullptr;

void Append(TLogKind kind, const std::string& text) {
    if (currentSink != nullptr) currentSink->AppendLine(kind, text);
}

}  // namespace

void AppendToMRPLog(const std::string& text) { Append(TLogKind::MRP, text); }
void AppendToBackupLog(const std::string& text) { Append(TLogKind::BackupRestore, text); }
void AppendToImportLog(const std::string& text) { Append(TLogKind::DataImport, text); }

void ClearLog(TLogKind kind) {
    if (currentSink != nullptr) currentSink->ClearLog(kind);
}

void SetLogSink(ILogSink* sink) { currentSink = sink; }
ILogSink* CurrentLogSink() { return currentSink; }

TLogSinkScope::TLogSinkScope(ILogSink& sink) : saved_(currentSink) { currentSink = &sink; }
TLogSinkScope::~TLogSinkScope() { currentSink = saved_; }

// DataImport breaks out of the switch to the final return, so each kind maps to its own vector.
std::vector<std::string>& TRecordingLogSink::Lines(TLogKind kind) {
    switch (kind) {
        case TLogKind::MRP:
            return MRP;
        case TLogKind::BackupRestore:
            return BackupRestore;
        case TLogKind::DataImport:
            break;
    }
    return DataImport;
}

void TRecordingLogSink::AppendLine(TLogKind kind, const std::string& line) {
    Lines(kind).push_back(line);
}

void TRecordingLogSink::ClearLog(TLogKind kind) { Lines(kind).clear(); }
