// What showing a report does to the datasets: the held ones hear nothing
// while the report walks them and come back to their records afterwards
// (also when the report fails); the single-product report runs with
// CalculationInProgress set, so walking it recalculates nothing.

#include <gtest/gtest.h>

#include "ReportTestSupport.h"
#include "cli/CliSession.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Logs.h"
#include "platform/ScriptedDialogs.h"
#include "recordbuffer/DataSource.h"
#include "reports/DataModuleLazReports.h"
#include "reports/GuiApplication.h"
#include "reports/ReportPdf.h"

namespace {

// TSilentLog drops every log line and clear, so session output does not reach the test's output
// while logScope installs it.
class TSilentLog : public ILogSink {
  public:
    void AppendLine(TLogKind, const std::string&) override {}
    void ClearLog(TLogKind) override {}
};

// Positions chosen away from the first record, in masters and their details.
struct TPosition {
    const char* Dataset;
    const char* Field;
    const char* Key;  // located after the position of the dataset before it
};

// SetUp moves each dataset to its key in this order, and ExpectPositionsKept checks that each one
// still shows it, so a report that leaves any cursor moved fails.
const TPosition kPositions[] = {
    {"Products", "Product", "WHEELSET-29"},
    {"Boms", "Component", "TYRE-57-622"},
    {"MultipleMRPProducts", "Order", "SO-24003"},
    {"MultipleMRPComponents", "Component", "GRIPS-KIDS"},
    {"MultipleMRPComponentsSummary", "Component", "SPOKE-292"},
    {"MultipleMRPProductsSummary", "Order", "Auto7"},
    {"PurchaseList", "Component", "PAINT-BLUE"},
    {"UniqueComponents", "Component", "NIPPLE-14"},
    {"UniqueComponentsProducts", "Product", "WHEELSET-29"},
    {"SingleMRPProducts", "Product", "BIKE-MTB"},
    {"SingleMRPComponents", "Component", "FRAME-MTB"},
};

class ReportHoldTest : public ::testing::Test {
  protected:
    // The order matters: the GUI application, then a copy of the calculated sample tables in a
    // fresh folder, then a session opened on that folder, then the cursors moved to their keys.
    void SetUp() override {
        EnsureGuiApplication();
        CopyTables(CalculatedSamplePlant(), folder.Path());
        context.DataFolder = folder.Path();
        session = std::make_unique<TCliSession>(context);
        for (const TPosition& position : kPositions) {
            TDataSet& dataset = DataModuleMervaneDatabase().DatasetByName(position.Dataset);
            // A key that cannot be found fails SetUp, since every later check compares against
            // these positions.
            ASSERT_TRUE(dataset.Locate(position.Field, TVariant(position.Key))) << position.Key;
        }
    }

    void ExpectPositionsKept() {
        for (const TPosition& position : kPositions) {
            TDataSet& dataset = DataModuleMervaneDatabase().DatasetByName(position.Dataset);
            EXPECT_EQ(dataset.FieldByName(position.Field).AsString(), position.Key)
                << position.Dataset;
            // A dataset still disabled after the report would mean the hold was never released.
            EXPECT_FALSE(dataset.ControlsDisabled()) << position.Dataset;
        }
        EXPECT_FALSE(CalculationInProgress);
    }

    TTestFolder folder{"reports-hold"};
    TScriptedDialogs dialogs;
    TDialogsScope dialogsScope{dialogs};
    TSilentLog log;
    TLogSinkScope logScope{log};
    TCliContext context;
    std::unique_ptr<TCliSession> session;
    TDataModuleLazReports reports;
};

TEST_F(ReportHoldTest, EveryReportReturnsTheDatasetsToTheirRecords) {
    for (const std::string& name : reports.ReportNames()) {
        SCOPED_TRACE(name);
        const TReportDefinition& definition = reports.Definition(name);
        int pages = 0;
        // The callback runs while the report holds its datasets, so the hold and the flag are
        // checked from inside it.
        reports.ShowReport(definition, [&](const TReportRun& run) {
            for (const std::string& held : definition.Held) {
                EXPECT_TRUE(DataModuleMervaneDatabase().DatasetByName(held).ControlsDisabled())
                    << held;
            }
            // The flag is set exactly for reports that name a refreshed dataset, and cleared for
            // every other report.
            EXPECT_EQ(CalculationInProgress, !definition.Refreshed.empty());
            // WriteReportPdf returns the number of pages written, which must be at least one.
            pages = WriteReportPdf(run, folder.File(name + ".pdf"));
        });
        EXPECT_GT(pages, 0);
        ExpectPositionsKept();
    }
}

TEST_F(ReportHoldTest, GridsHearNothingWhileTheReportWalksAndResetOnceAfterwards) {
    // The listener records the kind of each notification Products sends during and after the
    // report.
    TDataSource listener(&DataModuleMervaneDatabase().Products);
    std::vector<TDataNotificationKind> heard;
    listener.OnNotify = [&](const TDataNotification& note) { heard.push_back(note.Kind); };
    reports.ShowReport(reports.Definition("frReportBomsAll"), [&](const TReportRun& run) {
        // While PrepareReport walks the datasets, Products has sent only ControlsDisabled: no
        // scroll or change notice reaches its grids.
        PrepareReport(run);
        EXPECT_EQ(heard,
                  std::vector<TDataNotificationKind>{TDataNotificationKind::ControlsDisabled});
    });
    // After the report: one reset pair, then ControlsEnabled, in that order.
    EXPECT_EQ(heard,
              (std::vector<TDataNotificationKind>{
                  TDataNotificationKind::ControlsDisabled, TDataNotificationKind::BeforeReset,
                  TDataNotificationKind::AfterReset, TDataNotificationKind::ControlsEnabled}));
}

TEST_F(ReportHoldTest, AFailingReportStillReturnsAndReleasesTheDatasets) {
    // One master/detail report and the single-product report, whose refresh sets
    // CalculationInProgress.
    for (const char* name : {"frReportMultipleMRPByComponentsDetailed", "frReportSingleMRP"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(reports.ShowReport(reports.Definition(name),
                                        [&](const TReportRun& run) {
                                            PrepareReport(run);
                                            // The throw comes after the walk has moved the
                                            // cursors, so the restore must still run as the
                                            // exception leaves ShowReport.
                                            throw EMervaneError("printer on fire");
                                        }),
                     EMervaneError);
        ExpectPositionsKept();
    }
}

TEST_F(ReportHoldTest, SingleProductReportRecalculatesNothingWhileItPrints) {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    // Walking the products without the flag would recalculate each one: the
    // report must leave the components of BIKE-MTB as they are.
    const int components = module.SingleMRPComponents.VisibleRecordCount();
    reports.ShowReport(reports.Definition("frReportSingleMRP"), [&](const TReportRun& run) {
        // First lands on BIKE-CITY, so moving the product cursor inside the report really takes it
        // away from BIKE-MTB.
        module.SingleMRPProducts.First();
        EXPECT_EQ(module.SingleMRPProducts.FieldByName("Product").AsString(), "BIKE-CITY");
        module.SingleMRPProducts.Locate("Product", TVariant("BIKE-MTB"));
        PrepareReport(run);
    });
    // The components still count as before, so the walk recalculated nothing.
    EXPECT_EQ(module.SingleMRPComponents.VisibleRecordCount(), components);
    ExpectPositionsKept();
}

}  // namespace
