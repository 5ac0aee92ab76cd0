#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace zelmo {

// The form values read from a pasted booking block; none for what the block does not give.
struct ParsedBooking {
    // The free line before the first key line, upper-cased, at most 30 characters.
    std::optional<QString> title = std::nullopt;
    std::optional<QString> name = std::nullopt;
    // 1 to 129.
    std::optional<int> age = std::nullopt;
    std::optional<QString> ltType = std::nullopt;
    std::optional<QString> country = std::nullopt;
    std::optional<QString> civilStatus = std::nullopt;
    std::optional<QString> number = std::nullopt;
    std::optional<QString> numberNote = std::nullopt;
    std::optional<QString> email = std::nullopt;
    std::optional<QDate> date = std::nullopt;
    std::optional<QTime> time = std::nullopt;
    // "PST", "EST", "CST" or "MST".
    std::optional<QString> timezone = std::nullopt;
    std::optional<QString> leadsSource = std::nullopt;
    std::optional<QString> dialer = std::nullopt;
    std::optional<QString> agent = std::nullopt;
    // Lines that are neither key lines nor the title, trimmed, in order.
    QStringList unplaced = {};

    // How many of the ten form fields the block filled: name, age, civil status, number, e-mail,
    // date, time, leads source, dialer and agent.
    int filledCount() const;

    bool operator==(const ParsedBooking&) const = default;
};

}  // namespace zelmo
