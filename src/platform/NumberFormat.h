#pragma once
// The program-wide number format: one decimal and one thousands separator that
// govern how every number is shown, typed, written to CSV tables and converted
// by the SQL engine. The options switch between "." with "," and "," with ".".

#include <string>

struct TNumberFormat {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
};

// The process-wide format. Defaults to "." and "," until changed.
TNumberFormat& ProgramNumberFormat();

// Takes the separators of the system locale (LC_NUMERIC of the environment).
// Called once at program start; tests never call it and keep the defaults.
void InitNumberFormatFromSystem();

// Applies the option text: "." gives "." with ","; "," gives "," with ".";
// anything else (empty included) changes nothing. Returns true when applied.
bool ApplyDecimalSeparatorOption(const std::string& value);

// Sets the format for the lifetime of the object and restores the old one.
class TNumberFormatScope {
  public:
    explicit TNumberFormatScope(char decimalSeparator);
    ~TNumberFormatScope();
    TNumberFormatScope(const TNumberFormatScope&) = delete;
    TNumberFormatScope& operator=(const TNumberFormatScope&) = delete;

  private:
    TNumberFormat saved_;
};
