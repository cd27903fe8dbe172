/*
 * Saves and restores a window's control state as named text properties. Controls register under
 * their object names. Apply splits each stored name into control and property, finds the control
 * and sets it, skipping unknown controls and unparsable values. Capture walks the configured names
 * in order, reading each live control and falling back to the switches, then to the last applied
 * storage. It finally appends any other stored names unchanged. Because Apply keeps its storage in
 * loaded_, values for controls this window lacks survive a Restore followed by Save. Controls must
 * be registered before Apply to be set.
 */
#include "shell/WindowLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QWidget>
#include <optional>

#include "platform/MainWindowSwitches.h"
#include "platform/NumberText.h"
#include "platform/TextCompare.h"
#include "shell/DataGrid.h"
#include "shell/QtText.h"

namespace {

// Every name is Control.Property, and the order of the pushes is the order in which Capture writes
// them to the file.
std::vector<std::string> BuildPropertyNames() {
    std::vector<std::string> names;
    for (const char* box : {"CheckBoxApplyQuantityConstraints",
                            "CheckBoxAutoCorrectData",
                            "CheckBoxConsolidateOrdersAfter",
                            "CheckBoxConsolidateOrdersBefore",
                            "CheckBoxDoBackupBeforeRestore",
                            "CheckBoxExplodeDependent",
                            "CheckBoxUseIndexesBoms",
                            "CheckBoxUseIndexesImportVariants",
                            "CheckBoxUseIndexesMultipleMRPComponents",
                            "CheckBoxUseIndexesMultipleMRPComponentsSummary",
                            "CheckBoxUseIndexesMultipleMRPProducts1",
                            "CheckBoxUseIndexesMultipleMRPProducts",
                            "CheckBoxUseIndexesMultipleMRPProductsSummary",
                            "CheckBoxUseIndexesOrders",
                            "CheckBoxUseIndexesProducts",
                            "CheckBoxUseIndexesPurchaseList",
                            "CheckBoxUseIndexesQuantityConstraints",
                            "CheckBoxUseIndexesSingleMRPComponents",
                            "CheckBoxUseIndexesSingleMRPProducts",
                            "CheckBoxUseIndexesStocks",
                            "CheckBoxUseIndexesUniqueComponents",
                            "CheckBoxUseIndexesUniqueComponentsProducts",
                            "CheckBoxValidateData"}) {
        names.push_back(std::string(box) + ".Checked");
    }
    for (const char* property :
         {"ComboBoxDelimiter.ItemIndex", "ComboBoxDelimiter.Items", "ComboBoxDelimiter.Text"}) {
        names.push_back(property);
    }
    for (const char* grid : {"DBGridBackups",
                             "DBGridBoms",
                             "DBGridGlobaOptions",
                             "DBGridImportFromFields",
                             "DBGridImportFromTables",
                             "DBGridImportToFields",
                             "DBGridImportToTables",
                             "DBGridImportVariants",
                             "DBGridMultipleMRPComponents1",
                             "DBGridMultipleMRPComponentsSummary",
                             "DBGridMultipleMRPProducts1",
                             "DBGridMultipleMRPProducts",
                             "DBGridMultipleMRPProductsSummary",
                             "DBGridOrders1",
                             "DBGridOrders",
                             "DBGridProducts1",
                             "DBGridProducts",
                             "DBGridPurchaseList",
                             "DBGridQuantityConstraints",
                             "DBGridSingleMRPComponents",
                             "DBGridSingleMRPFooter",
                             "DBGridSingleMRPProducts",
                             "DBGridStocks",
                             "DBGridUniqueComponents",
                             "DBGridUniqueComponentsProducts"}) {
        names.push_back(std::string(grid) + ".Columns");
    }
    names.push_back("FileNameEditImportSourceFile.FileName");
    for (const char* pages : {"PageControl1", "PageControl2", "PageControl3",
                              "PageControlMultipleMRP", "PageControlSingleMRP"}) {
        names.push_back(std::string(pages) + ".ActivePage");
    }
    names.push_back("PairSplitter10.Position");
    names.push_back("PairSplitter11.Position");
    names.push_back("PairSplitter12.Position");
    names.push_back("PairSplitter13.Position");
    names.push_back("PairSplitter14.Position");
    for (int number = 1; number <= 9; ++number) {
        names.push_back("PairSplitter" + std::to_string(number) + ".Position");
    }
    names.push_back("CheckBoxSaveBackupsOnClose.Checked");
    return names;
}

// "Control.Property" split at the last dot; the window's own properties
// ("Width") have no control part.
std::pair<std::string, std::string> SplitName(const std::string& name) {
    // Examples: "DBGridBoms.Columns" gives {"DBGridBoms", "Columns"}, "A.B.C" gives {"A.B", "C"},
    // and "Width" gives {"", "Width"}.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {std::string(), name};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

// Only numbers StrToIntStrict accepts between 50 and 20000 pass; "30" or "99999" leave the window
// size alone.
std::optional<int> WindowSize(const std::string& value) {
    const std::optional<int32_t> size = StrToIntStrict(value);
    if (!size || *size < 50 || *size > 20000) return std::nullopt;
    return *size;
}

// A later control with the same object name replaces the earlier one in the map.
template <typename T>
void Register(std::map<std::string, T*>& map, T* control) {
    map[ToStdString(control->objectName())] = control;
}

// Gives nullptr for an unregistered name, which Apply and Capture treat as a control this window
// lacks.
template <typename T>
T* Find(const std::map<std::string, T*>& map, const std::string& name) {
    const auto found = map.find(name);
    return found == map.end() ? nullptr : found->second;
}

// Sizes {300, 500} give "300,500"; one pane gives "300" and none "0"; panes after the second are
// not stored.
std::string SplitterValue(const QSplitter* splitter) {
    const QList<int> sizes = splitter->sizes();
    if (sizes.size() < 2) return IntToStr(sizes.isEmpty() ? 0 : sizes[0]);
    return IntToStr(sizes[0]) + "," + IntToStr(sizes[1]);
}

// Accepts "first" or "first,second", each from 0 to 100000; anything else leaves the splitter as
// it is. With one number the second pane takes the rest of the current total: "300" on panes of
// 200 and 600 gives {300, 500}, and "900" gives {900, 1}. Qt spreads any difference from the
// splitter's real size in proportion, so the pair acts as a ratio when the window size differs.
void ApplySplitter(QSplitter* splitter, const std::string& value) {
    const std::vector<std::string> parts = SplitText(value, ',');
    if (parts.empty() || parts.size() > 2) return;
    const std::optional<int32_t> first = StrToIntStrict(parts[0]);
    if (!first || *first < 0 || *first > 100000) return;
    int second = 0;
    if (parts.size() == 2) {
        const std::optional<int32_t> parsed = StrToIntStrict(parts[1]);
        if (!parsed || *parsed < 0 || *parsed > 100000) return;
        second = *parsed;
    } else {
        const QList<int> sizes = splitter->sizes();
        int total = 0;
        for (int size : sizes) total += size;
        second = std::max(1, total - *first);
    }
    splitter->setSizes({*first, second});
}

}  // namespace

TWindowLayout::TWindowLayout() : propertyNames_(PropertyNames()), withSwitches_(true) {}

TWindowLayout::TWindowLayout(std::vector<std::string> propertyNames)
    : propertyNames_(std::move(propertyNames)), withSwitches_(false) {}

// Built once on first use and shared by every main-window layout.
const std::vector<std::string>& TWindowLayout::PropertyNames() {
    static const std::vector<std::string> names = BuildPropertyNames();
    return names;
}

void TWindowLayout::AddCheckBox(QCheckBox* checkBox) { Register(checkBoxes_, checkBox); }
void TWindowLayout::AddPageControl(QTabWidget* pageControl) {
    Register(pageControls_, pageControl);
}
void TWindowLayout::AddSplitter(QSplitter* splitter) { Register(splitters_, splitter); }
void TWindowLayout::AddGrid(TDataGrid* grid) { Register(grids_, grid); }
void TWindowLayout::AddComboBox(QComboBox* comboBox) { Register(comboBoxes_, comboBox); }
void TWindowLayout::AddFileNameEdit(QLineEdit* edit) { Register(fileNameEdits_, edit); }

// On a load failure Apply is not called, so the controls and loaded_ keep their previous state.
bool TWindowLayout::Restore(const std::string& path, std::string* error) {
    TPropertyStorage storage;
    if (!storage.LoadFromFile(path, error)) return false;
    Apply(storage);
    return true;
}

void TWindowLayout::Apply(const TPropertyStorage& storage) {
    // Kept whole before applying, so Capture can fall back to these values and carry over names it
    // does not list.
    loaded_ = storage;
    // Switches read the whole storage first; the loop below also sets any registered check box
    // with the same name.
    if (withSwitches_) MainWindowSwitches().ReadFrom(storage);
    for (const std::string& name : storage.Names()) {
        const auto [control, property] = SplitName(name);
        const std::string value = *storage.Value(name);
        if (property == "Checked") {
            if (QCheckBox* box = Find(checkBoxes_, control)) {
                // A value BoolValue cannot read leaves the box unchanged.
                const std::optional<bool> checked = storage.BoolValue(name);
                if (checked) box->setChecked(*checked);
            }
        } else if (property == "ActivePage") {
            if (QTabWidget* pages = Find(pageControls_, control)) {
                // Tabs are matched by object name. With no match the current tab stays; if several
                // share the name, the last one wins.
                for (int page = 0; page < pages->count(); ++page) {
                    if (ToStdString(pages->widget(page)->objectName()) == value) {
                        pages->setCurrentIndex(page);
                    }
                }
            }
        } else if (property == "Position") {
            if (QSplitter* splitter = Find(splitters_, control)) ApplySplitter(splitter, value);
        } else if (property == "Columns") {
            if (TDataGrid* grid = Find(grids_, control)) grid->ApplyColumnLayout(value);
        } else if (property == "ItemIndex") {
            if (QComboBox* combo = Find(comboBoxes_, control)) {
                const std::optional<int32_t> item = StrToIntStrict(value);
                // The index is checked against the items the combo box holds now; the stored Items
                // list is only written by Capture and is never applied.
                if (item && *item >= 0 && *item < combo->count()) combo->setCurrentIndex(*item);
            }
        } else if (property == "Text") {
            // A typed delimiter that is none of the items comes back too.
            if (QComboBox* combo = Find(comboBoxes_, control); combo && combo->isEditable()) {
                combo->setEditText(ToQString(value));
            }
        } else if (property == "FileName") {
            if (QLineEdit* edit = Find(fileNameEdits_, control)) edit->setText(ToQString(value));
        } else if (control.empty() && window_ != nullptr) {
            const std::optional<int> size = WindowSize(value);
            if (size && property == "Width") window_->resize(*size, window_->height());
            if (size && property == "Height") window_->resize(window_->width(), *size);
        }
    }
}

// For each listed name the value comes from the live control first. A Checked name without a box
// then tries the switches. Any name still without a value takes the last applied one:
// CheckBoxValidateData.Checked stays "True" in a window lacking that box when the file had it.
TPropertyStorage TWindowLayout::Capture() const {
    TPropertyStorage storage;
    TPropertyStorage switches;
    // Switches go to a separate storage that is consulted only for Checked names with no
    // registered box.
    if (withSwitches_) MainWindowSwitches().WriteTo(switches);
    for (const std::string& name : propertyNames_) {
        const auto [control, property] = SplitName(name);
        std::optional<std::string> value;
        if (property == "Checked") {
            if (const QCheckBox* box = Find(checkBoxes_, control)) {
                value = box->isChecked() ? "True" : "False";
            } else {
                value = switches.Value(name);
            }
        } else if (property == "ActivePage") {
            if (const QTabWidget* pages = Find(pageControls_, control);
                pages && pages->currentWidget()) {
                // A tab widget with no pages has no current widget and falls back like a missing
                // control.
                value = ToStdString(pages->currentWidget()->objectName());
            }
        } else if (property == "Position") {
            if (const QSplitter* splitter = Find(splitters_, control))
                value = SplitterValue(splitter);
        } else if (property == "Columns") {
            if (const TDataGrid* grid = Find(grids_, control)) value = grid->ColumnLayout();
        } else if (property == "ItemIndex") {
            if (const QComboBox* combo = Find(comboBoxes_, control))
                value = IntToStr(combo->currentIndex());
        } else if (property == "Text") {
            if (const QComboBox* combo = Find(comboBoxes_, control))
                value = ToStdString(combo->currentText());
        } else if (property == "Items") {
            // Items are joined with line breaks: items ";" and "," give ";\n,". An empty combo box
            // stores an empty text rather than no value.
            if (const QComboBox* combo = Find(comboBoxes_, control)) {
                std::string items;
                for (int item = 0; item < combo->count(); ++item) {
                    if (item > 0) items += "\n";
                    items += ToStdString(combo->itemText(item));
                }
                value = items;
            }
        } else if (property == "FileName") {
            if (const QLineEdit* edit = Find(fileNameEdits_, control))
                value = ToStdString(edit->text());
        } else if (control.empty() && window_ != nullptr) {
            if (property == "Width") value = IntToStr(window_->width());
            if (property == "Height") value = IntToStr(window_->height());
        }
        if (!value) value = loaded_.Value(name);
        if (value) storage.SetValue(name, *value);
    }
    // Names in the applied storage that are not in the list are appended after the listed ones,
    // unchanged.
    for (const std::string& name : loaded_.Names()) {
        if (!storage.Value(name)) storage.SetValue(name, *loaded_.Value(name));
    }
    return storage;
}

void TWindowLayout::Save(const std::string& path) const { Capture().SaveToFile(path); }

// The splitter is created without a parent and takes the two panes as children; the caller places
// it in a widget or layout. Non-collapsible panes cannot be dragged to zero. Its object name is
// the key for "<name>.Position", so its live position is saved only when that name is in the
// layout's list.
QSplitter* MakePairSplitter(TWindowLayout& layout, const char* name, bool vertical, QWidget* first,
                            QWidget* second) {
    auto* splitter = new QSplitter(vertical ? Qt::Vertical : Qt::Horizontal);
    splitter->setObjectName(QString::fromUtf8(name));
    splitter->addWidget(first);
    splitter->addWidget(second);
    splitter->setChildrenCollapsible(false);
    layout.AddSplitter(splitter);
    return splitter;
}
