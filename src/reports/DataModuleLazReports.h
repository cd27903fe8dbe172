#pragma once
// TDataModuleLazReports: the program's report module. It holds the report
// definitions built into the program (src/reports/definitions/*.report),
// binds their data sources to the planning datasets of the installed
// DataModuleMervaneDatabase() and supplies the report variables.
//
// Report data sources ("current" ones give a report only the dataset's
// current record):
//   frDBDataSetProducts, frDBDataSetProductsCurrent (current), frDBDataSetBoms,
//   frDBDataSetSingleMRPProducts (current), frDBDataSetSingleMRPComponents,
//   frDBDataSetSingleMRPFooter (current), frDBDataSetMultipleMRPProducts,
//   frDBDataSetMultipleMRPComponents, frDBDataSetMultipleMRPComponentsSummary,
//   frDBDataSetMultipleMRPProductsSummary, frDBDataSetPurchaseList,
//   frDBDataSetUniqueComponents, frDBDataSetUniqueComponentsCurrent (current),
//   frDBDataSetUniqueComponentsProducts; and for the grid printouts
//   DBGridMultipleMRPComponentsSummary and DBGridPurchaseList.
//
// Report variables: vFloatDisplayFormat (the connection's FloatDisplayFormat)
// and vNow (the date and time the report started, "yyyy-mm-dd hh:mm:ss").

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "reports/ReportDefinition.h"
#include "reports/ReportLayout.h"

// One column of a grid printout, as the grid shows it.
struct TPrintoutColumn {
    std::string Caption;
    std::string Field;
    double Width = 0;  // millimetres
};

class TDataModuleLazReports {
  public:
    // Reads every built-in definition; raises EMervaneError for a malformed one.
    TDataModuleLazReports();

    // The names of every report and grid printout, sorted.
    std::vector<std::string> ReportNames() const;
    // Raises EMervaneError "Unknown report: <name>".
    const TReportDefinition& Definition(const std::string& name) const;

    // The grid printout's definition with the grid's own columns in place of
    // its design columns.
    TReportDefinition GridPrintout(const std::string& name,
                                   const std::vector<TPrintoutColumn>& columns) const;

    // Shows a report through present, which lays it out (preview or PDF):
    //  1. when the definition refreshes a dataset: refresh it and set
    //     CalculationInProgress;
    //  2. suspend the grid updates of the held datasets and remember each
    //     one's current record;
    //  3. present(run);
    //  4. in every case, also after an exception: return each held dataset to
    //     its remembered record if it still exists (masters before their
    //     details), resume the grid updates, and clear CalculationInProgress
    //     when step 1 set it.
    // Errors of present reach the caller after step 4.
    void ShowReport(const TReportDefinition& definition,
                    const std::function<void(const TReportRun& run)>& present);

    // Makes the record whose current field (the definition's "current"
    // statement) equals key the current record of that dataset, as a click
    // on its row would. Raises EMervaneError when the report names no current
    // dataset or no record has the key.
    void SelectCurrent(const TReportDefinition& definition, const std::string& key);

    // What a report data source reads: the planning dataset's name and
    // whether only its current record; nullptr for an unknown source.
    struct TDataSourceEntry {
        const char* Source;
        const char* Dataset;
        bool CurrentOnly;
    };
    static const TDataSourceEntry* FindReportDataSource(const std::string& source);

    // The binding of a report data source over the installed planning
    // module; raises EMervaneError "Unknown report data source: <name>".
    static TReportSourceBinding ReportDataSource(const std::string& source);

    // The value of a report variable (the get-value handler of every
    // report); nullopt for a name it does not know.
    std::optional<std::string> GetValue(const std::string& name) const;

  private:
    std::vector<TReportDefinition> definitions_;
    std::string now_;
};

// Writes the report to a PDF file through ShowReport; returns the page count.
int PrintReportToPdf(TDataModuleLazReports& reports, const TReportDefinition& definition,
                     const std::string& path);
