/*
 * Runs the built-in reports: the constructor loads and sorts every definition from the ":/reports"
 * resources, and Definition and GridPrintout hand one out by name. ShowReport prepares the
 * planning datasets, passes a TReportRun to present and then restores them. During the run,
 * ReportDataSource resolves source names through the kSources table and GetValue supplies
 * variables, including the start time that ShowReport stores in now_. PrintReportToPdf uses
 * ShowReport with a present that writes a PDF.
 */
#include "reports/DataModuleLazReports.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <algorithm>

#include "planning/DataModuleMervaneDatabase.h"
#include "planning/SharedState.h"
#include "platform/Error.h"
#include "reports/ReportPdf.h"
#include "reports/internal/HeldDatasets.h"

namespace {

// Several sources read the same dataset and differ only in the third field, which limits them to
// its current record.
constexpr TDataModuleLazReports::TDataSourceEntry kSources[] = {
    {"frDBDataSetProducts", "Products", false},
    {"frDBDataSetProductsCurrent", "Products", true},
    {"frDBDataSetBoms", "Boms", false},
    {"frDBDataSetSingleMRPProducts", "SingleMRPProducts", true},
    {"frDBDataSetSingleMRPComponents", "SingleMRPComponents", false},
    {"frDBDataSetSingleMRPFooter", "SingleMRPFooter", true},
    {"frDBDataSetMultipleMRPProducts", "MultipleMRPProducts", false},
    {"frDBDataSetMultipleMRPComponents", "MultipleMRPComponents", false},
    {"frDBDataSetMultipleMRPComponentsSummary", "MultipleMRPComponentsSummary", false},
    {"frDBDataSetMultipleMRPProductsSummary", "MultipleMRPProductsSummary", false},
    {"frDBDataSetPurchaseList", "PurchaseList", false},
    {"frDBDataSetUniqueComponents", "UniqueComponents", false},
    {"frDBDataSetUniqueComponentsCurrent", "UniqueComponents", true},
    {"frDBDataSetUniqueComponentsProducts", "UniqueComponentsProducts", false},
    {"DBGridMultipleMRPComponentsSummary", "MultipleMRPComponentsSummary", false},
    {"DBGridPurchaseList", "PurchaseList", false},
};

std::string ReadResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EMervaneError("Could not read the report definition " + path.toStdString());
    }
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace

TDataModuleLazReports::TDataModuleLazReports() {
    const QDir folder(QStringLiteral(":/reports"));
    for (const QString& file : folder.entryList({QStringLiteral("*.report")}, QDir::Files)) {
        definitions_.push_back(
            ParseReportDefinition(ReadResource(folder.filePath(file)), file.toStdString()));
    }
    // Sorted by name so that ReportNames comes out sorted without sorting again.
    std::sort(
        definitions_.begin(), definitions_.end(),
        [](const TReportDefinition& a, const TReportDefinition& b) { return a.Name < b.Name; });
}

std::vector<std::string> TDataModuleLazReports::ReportNames() const {
    std::vector<std::string> names;
    for (const TReportDefinition& definition : definitions_) names.push_back(definition.Name);
    return names;
}

const TReportDefinition& TDataModuleLazReports::Definition(const std::string& name) const {
    for (const TReportDefinition& definition : definitions_) {
        if (definition.Name == name) return definition;
    }
    // The look-up is linear; two definitions with the same name would leave only the first
    // reachable.
    throw EMervaneError("Unknown report: " + name);
}

TReportDefinition TDataModuleLazReports::GridPrintout(
    const std::string& name, const std::vector<TPrintoutColumn>& columns) const {
    TReportDefinition definition = Definition(name);
    // Replaces the design columns of the first line of the first band; at() raises
    // std::out_of_range for a definition with no band or no line. The stored definition is
    // unchanged, since this is a copy.
    std::vector<TReportCell>& cells = definition.Bands.at(0).Lines.at(0);
    cells.clear();
    for (const TPrintoutColumn& column : columns) {
        TReportCell cell;
        cell.Heading = column.Caption;
        cell.Field = column.Field;
        cell.Width = column.Width;
        cells.push_back(cell);
    }
    return definition;
}

const TDataModuleLazReports::TDataSourceEntry* TDataModuleLazReports::FindReportDataSource(
    const std::string& source) {
    for (const TDataSourceEntry& entry : kSources) {
        if (source == entry.Source) return &entry;
    }
    return nullptr;
}

TReportSourceBinding TDataModuleLazReports::ReportDataSource(const std::string& source) {
    const TDataSourceEntry* entry = FindReportDataSource(source);
    if (entry == nullptr) throw EMervaneError("Unknown report data source: " + source);
    // The dataset is looked up on each call, over whichever planning module is installed at that
    // moment.
    return {&DataModuleMervaneDatabase().DatasetByName(entry->Dataset), entry->CurrentOnly};
}

std::optional<std::string> TDataModuleLazReports::GetValue(const std::string& name) const {
    if (name == "vFloatDisplayFormat") {
        return DataModuleMervaneDatabase().NimbConnection1.FloatDisplayFormat();
    }
    // Until the first ShowReport, vNow is an empty text.
    if (name == "vNow") return now_;
    return std::nullopt;
}

void TDataModuleLazReports::ShowReport(const TReportDefinition& definition,
                                       const std::function<void(const TReportRun& run)>& present) {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    if (!definition.Refreshed.empty()) {
        TNimbQueryDataSet& refreshed = module.DatasetByName(definition.Refreshed);
        // An inactive dataset is not opened here; it is refreshed only when it is already active.
        if (refreshed.Active()) refreshed.Refresh();
    }
    std::optional<TCalculationInProgressGuard> flag;
    // The guard is made after the refresh, so the flag is not set while refreshing. Locals are
    // destroyed in reverse order, so hold restores the datasets before flag clears the flag, also
    // when present raises an error.
    if (!definition.Refreshed.empty()) flag.emplace();
    std::vector<TDataSet*> held;
    for (const std::string& name : definition.Held) held.push_back(&module.DatasetByName(name));
    const THeldDatasets hold(held);
    now_ =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
    TReportRun run;
    run.Definition = &definition;
    run.Source = &TDataModuleLazReports::ReportDataSource;
    // Captures this, so the run's variable handler is valid only during present.
    run.Variable = [this](const std::string& name) { return GetValue(name); };
    present(run);
}

void TDataModuleLazReports::SelectCurrent(const TReportDefinition& definition,
                                          const std::string& key) {
    if (definition.CurrentDataset.empty()) {
        throw EMervaneError("The report " + definition.Name + " has no current record to pick");
    }
    TNimbQueryDataSet& dataset =
        DataModuleMervaneDatabase().DatasetByName(definition.CurrentDataset);
    // An inactive dataset is reported as if no record had the key.
    if (!dataset.Active() || !dataset.Locate(definition.CurrentField, TVariant(key))) {
        throw EMervaneError(definition.CurrentDataset + " has no record with " +
                            definition.CurrentField + " " + key);
    }
}

int PrintReportToPdf(TDataModuleLazReports& reports, const TReportDefinition& definition,
                     const std::string& path) {
    int pages = 0;
    // pages keeps its 0 if ShowReport raises an error before present is called.
    reports.ShowReport(definition,
                       [&](const TReportRun& run) { pages = WriteReportPdf(run, path); });
    return pages;
}
