#include "features/leads/presentation/widgets/lead_extra_data.h"

namespace zelmo {

QStringList LeadExtraData::lines(const Json& extraData, std::optional<int> limit) {
    QStringList lines;
    if (!extraData.is_object()) {
        return lines;
    }
    for (const auto& [key, value] : extraData.items()) {
        if (limit && lines.size() >= *limit) {
            break;
        }
        const QString shown = value.is_string()  ? QString::fromStdString(value.get<std::string>())
                              : value.is_null() ? QString()
                                                : QString::fromStdString(value.dump());
        lines.append(QString::fromStdString(key) + QStringLiteral(": ") + shown);
    }
    return lines;
}

}  // namespace zelmo
