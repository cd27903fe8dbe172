#pragma once
// Small datasets and helpers shared by the record buffer tests.

#include <string>
#include <vector>

#include "recordbuffer/NimbBufDataset.h"

// Fields: Id AutoInc, Product String(20), Qty Float, Stock Integer, Active Boolean.
inline void DefineProductFields(TNimbBufDataset& dataSet) {
    dataSet.SetName("Products");
    dataSet.FieldDefs().Add("Id", TFieldType::AutoInc);
    dataSet.FieldDefs().Add("Product", TFieldType::String, 20);
    dataSet.FieldDefs().Add("Qty", TFieldType::Float);
    dataSet.FieldDefs().Add("Stock", TFieldType::Integer);
    dataSet.FieldDefs().Add("Active", TFieldType::Boolean);
}

inline void AppendProduct(TNimbBufDataset& dataSet, const std::string& product, double qty = 0,
                          int stock = 0) {
    dataSet.Append();
    dataSet.FieldByName("Product").SetAsString(product);
    dataSet.FieldByName("Qty").SetAsFloat(qty);
    dataSet.FieldByName("Stock").SetAsInteger(stock);
    dataSet.Post();
}

// The field's text of every visible record, walking with First/Next.
inline std::vector<std::string> Walk(TDataSet& dataSet, const std::string& field) {
    std::vector<std::string> values;
    dataSet.First();
    while (!dataSet.Eof()) {
        values.push_back(dataSet.FieldByName(field).AsString());
        dataSet.Next();
    }
    return values;
}

// The same through the grid read, which must not move the cursor.
inline std::vector<std::string> Rows(const TDataSet& dataSet, const std::string& field) {
    std::vector<std::string> values;
    const int fieldIndex = dataSet.FieldByName(field).Index();
    for (int row = 0; row < dataSet.VisibleRecordCount(); ++row) {
        values.push_back(dataSet.ReadVisibleField(row, fieldIndex).ToString());
    }
    return values;
}

using TTexts = std::vector<std::string>;
