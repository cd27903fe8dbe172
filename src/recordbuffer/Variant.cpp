#include "recordbuffer/Variant.h"

#include "platform/NumberText.h"

TVariant TVariant::Array(std::vector<TVariant> items) {
    TVariant result;
    result.value_ = std::make_shared<const std::vector<TVariant>>(std::move(items));
    return result;
}

const std::vector<TVariant>& TVariant::Items() const { return *std::get<TItems>(value_); }

std::string TVariant::ToString() const {
    switch (Kind()) {
        case TKind::Null:
            return std::string();
        case TKind::Text:
            return Text();
        case TKind::Integer:
            return IntToStr(Integer());
        case TKind::Float:
            return FloatToStr(Float());
        case TKind::Boolean:
            return Boolean() ? "True" : "False";
        case TKind::Array: {
            std::string joined;
            for (size_t index = 0; index < Items().size(); ++index) {
                if (index > 0) joined += ';';
                joined += Items()[index].ToString();
            }
            return joined;
        }
    }
    return std::string();
}

double TVariant::ToDouble() const {
    switch (Kind()) {
        case TKind::Integer:
            return static_cast<double>(Integer());
        case TKind::Float:
            return Float();
        case TKind::Boolean:
            return Boolean() ? 1.0 : 0.0;
        case TKind::Text:
            return StrToFloatStrict(Text()).value_or(0.0);
        default:
            return 0.0;
    }
}

bool TVariant::operator==(const TVariant& other) const {
    if (Kind() != other.Kind()) return false;
    if (Kind() == TKind::Array) return Items() == other.Items();
    return value_ == other.value_;
}
