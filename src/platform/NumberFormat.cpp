/*
 * Keeps the single process-wide separator pair and sets it from the system locale, from the option
 * text, or for the life of a scope object.
 */
#include "platform/NumberFormat.h"

#include <langinfo.h>
#include <locale.h>

#include <clocale>

TNumberFormat& ProgramNumberFormat() {
    static TNumberFormat format;
    return format;
}

void InitNumberFormatFromSystem() {
    locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    // If the environment's locale cannot be created, the separators stay as they were.
    if (numeric == static_cast<locale_t>(0)) return;
    const char* decimal = nl_langinfo_l(RADIXCHAR, numeric);
    const char* thousands = nl_langinfo_l(THOUSEP, numeric);
    TNumberFormat& format = ProgramNumberFormat();
    // Only single-byte separators can serve; others keep the defaults.
    if (decimal != nullptr && decimal[0] != '\0' && decimal[1] == '\0') {
        format.DecimalSeparator = decimal[0];
    }
    // A thousands separator that is missing, multi-byte or equal to the decimal one is replaced by
    // the opposite of the decimal separator: a decimal "," gets ".", anything else gets ",".
    if (thousands != nullptr && thousands[0] != '\0' && thousands[1] == '\0' &&
        thousands[0] != format.DecimalSeparator) {
        format.ThousandSeparator = thousands[0];
    } else {
        format.ThousandSeparator = format.DecimalSeparator == ',' ? '.' : ',';
    }
    // The separator texts belong to the locale object, so they are read before it is freed.
    freelocale(numeric);
}

bool ApplyDecimalSeparatorOption(const std::string& value) {
    TNumberFormat& format = ProgramNumberFormat();
    if (value == ".") {
        format.DecimalSeparator = '.';
        format.ThousandSeparator = ',';
        return true;
    }
    if (value == ",") {
        format.DecimalSeparator = ',';
        format.ThousandSeparator = '.';
        return true;
    }
    return false;
}

// The copy is taken before the change. A separator other than '.' or ',' changes nothing, yet the
// destructor still restores the copy.
TNumberFormatScope::TNumberFormatScope(char decimalSeparator) : saved_(ProgramNumberFormat()) {
    ApplyDecimalSeparatorOption(std::string(1, decimalSeparator));
}

TNumberFormatScope::~TNumberFormatScope() { ProgramNumberFormat() = saved_; }
