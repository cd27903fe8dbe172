#pragma once
// Named control properties of a window, kept in an XML file between runs
// ("SessionProperties/MainForm.xml"). The file holds one element per
// property, in the order they were set:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <CONFIG>
//     <Property Name="CheckBoxValidateData.Checked" Value="True"/>
//     ...
//   </CONFIG>
//
// Values are texts; "&", "<", ">", and quotes are written as entities.

#include <map>
#include <optional>
#include <string>
#include <vector>

class TPropertyStorage {
  public:
    // Reads the file. A missing file gives an empty storage and true; a file
    // that cannot be read or parsed gives an empty storage, false, and the
    // reason in error.
    bool LoadFromFile(const std::string& path, std::string* error = nullptr);
    // Writes the file atomically (creating its folder); raises EMervaneError.
    void SaveToFile(const std::string& path) const;

    // Parses the XML text; false with the reason on malformed input (the
    // storage is then left empty).
    bool LoadFromText(const std::string& text, std::string* error = nullptr);
    std::string ToText() const;

    std::optional<std::string> Value(const std::string& name) const;
    std::optional<bool> BoolValue(const std::string& name) const;
    void SetValue(const std::string& name, const std::string& value);
    void SetBool(const std::string& name, bool value);
    bool IsEmpty() const { return names_.empty(); }
    const std::vector<std::string>& Names() const { return names_; }

  private:
    std::vector<std::string> names_;  // in the order first set
    std::map<std::string, std::string> values_;
};
