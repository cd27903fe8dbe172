/*
 * Declares one QTest class per area of the window layer and a shared helper that makes every order
 * active. Each private slot is a test function that QTest::qExec finds through the class's
 * Q_OBJECT meta-object and runs in declaration order. A slot ending in _data supplies the rows for
 * the slot of the same name without that suffix. The classes have no members besides their slots.
 */
#pragma once
// The test classes of the window layer; ShellTestMain runs them in turn.

#include <QObject>

// Forward declarations are enough because the helper takes only references.
class TFormMain;
class TScriptedDialogs;

// Makes every order an active production order through the window's
// "Append All Orders" command, answering its question with OK.
void AppendAllOrdersThroughTheWindow(TFormMain& form, TScriptedDialogs& dialogs);

// Q_OBJECT is needed here: without moc's meta-object, qExec would find no test functions in the
// class.
class TDataGridModelTest : public QObject {
    Q_OBJECT
  private slots:
    void ModelStaysConsistentUnderDatasetScript();
    void PendingInsertRowAndPost();
    void TypingRunsRecordRulesThroughEditPost();
    void MovingToAnotherRowPostsThePendingEdit();
    void FrozenDatasetIsIgnoredAndResetsOnce();
    void TitleClickSortsAscendingThenDescending();
    void ViewFollowsCursorAndMovesItUnderFilter();
    void DeleteAsksFirst();
    void LeavingTheGridDropsAnUnchangedRecord();
    void FloatsBooleansAndDisplayFormat();
    void ShadingAndRowColouring();
    void DatasetDestroyedFirstShowsNothing();
    void GridsOnHiddenPagesSleepAndWake();
};

class TFormMainTest : public QObject {
    Q_OBJECT
  private slots:
    void PageTreeAndCaptions();
    // Its rows reach the slot below through QFETCH, and both names must match exactly apart from
    // _data.
    void ValidationCheckBoxCoupling_data();
    void ValidationCheckBoxCoupling();
    void UseIndexesSwitchesOrderAndMirrors();
    void LayoutFileRestoresPagesBoxesAndColumns();
    void FirstRunAndMalformedLayoutKeepDesignValues();
    void LogLinesReachTheirMemos();
    void CommandsAreDisabledUntilBoundAndErrorsAreShown();
    void SecondInstanceIsRefused();
};

class TShellPartsTest : public QObject {
    Q_OBJECT
  private slots:
    // Supplies the pattern rows that FormatFloatPatterns runs once each.
    void FormatFloatPatterns_data();
    void FormatFloatPatterns();
    void QtDialogsAnswerWithThePressedButton();
};

class TMasterDetailGridTest : public QObject {
    Q_OBJECT
  private slots:
    void ScrollingProductsFiltersBoms();
    void RenamingAProductInTheGridRenamesItsBillAndSaves();
};

class TImportPageTest : public QObject {
    Q_OBJECT
  private slots:
    void PageShowsItsGridsAndControls();
    void UseIndexesBoxSwitchesAllFiveGrids();
    void AddFileAssignImportAndTheLog();
};

class TBackupPageTest : public QObject {
    Q_OBJECT
  private slots:
    void PageShowsItsGridButtonsBoxesAndLog();
    void BackupRenameRestoreDeleteAndTheLog();
};

class TExplainWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void WhyButtonShowsTheChainOfTheCurrentRow();
    void RightClickExplainsTheRowUnderTheMouse();
    void NoRowToExplainSaysSo();
    void SingleProductPageShowsTheMultiLevelQuantity();
};

class TScreenshotTest : public QObject {
    Q_OBJECT
  private slots:
    // Writes pictures for a person to look at and checks only that each picture was saved and how
    // many there are.
    void EveryPageOnTheSamplePlant();
};

class TProgramTest : public QObject {
    Q_OBJECT
  private slots:
    void TypingAProductRunsTheRecordRules();
    void ScrollingProductsFiltersBomsAndRenamingCascades();
    void ClearAsksAndCancelChangesNothing();
    void CloseSavesSessionAndLayout();
    void CalculateMRPFillsResultsAndCancelChangesNothing();
    void CalculateMRPWithoutActiveOrdersEmptiesTheResults();
    void SingleProductAndPreparationCommandsRun();
    void FirstRunOnAnEmptyFolderShowsNoBox();
    void UnreadableTablesShowOneBoxAndAreNotWritten();
    void FailedSaveOnCloseShowsABox();
    void FolderInUseStopsTheStart();
    void UnfinishedCalculationAndLeftoversAreReported();
};

class TOptionsPageTest : public QObject {
    Q_OBJECT
  private slots:
    void PageGridAndNavigator();
    void FirstRunRecordIsAppendedInTheGrid();
    void DecimalCommaInEveryGridAndInSavedTables();
    void TwoDecimalDisplayFormatAndNullKeepsIt();
};

class TReportWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void ReportButtonsPreviewTheirReportsAndKeepTheGridRows();
    void PrintButtonPrintsTheGridAsItShowsIt();
    void PreviewNavigatesZoomsFindsPrintsAndSaves();
};

class TDatasetDialogsTest : public QObject {
    Q_OBJECT
  private slots:
    void ButtonsAndHintsOnEveryGrid();
    void FindByPrefixAndFindNextExactly();
    void FilterExpressionsAndAppendAtTheCaret();
    void RemoveFilterKeepsTheBillFollowingItsProduct();
    void SavedFiltersSortAndStore();
    void ExportBomsWithTheDefaults();
    void LayoutFilesAndFailedOpening();
};
