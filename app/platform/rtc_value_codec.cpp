/*
 * Converts values between Json and CBOR by walking them recursively, one function for each
 * direction. Objects and arrays are rebuilt entry by entry, and a kind without a counterpart here
 * becomes null instead of an error.
 */
#include "platform/rtc_value_codec.h"

#include <QCborArray>
#include <QCborMap>

namespace zelmo {

QCborValue toCbor(const Json& value) {
    switch (value.type()) {
    case Json::value_t::object: {
        QCborMap map;
        for (const auto& [key, item] : value.items()) {
            map.insert(QString::fromStdString(key), toCbor(item));
        }
        return map;
    }
    case Json::value_t::array: {
        QCborArray list;
        for (const Json& item : value) {
            list.append(toCbor(item));
        }
        return list;
    }
    case Json::value_t::string: return QString::fromStdString(value.get<std::string>());
    case Json::value_t::boolean: return value.get<bool>();
    // Whole numbers and decimals take separate cases, so 3 becomes a CBOR integer while 3.0 stays
    // a double.
    case Json::value_t::number_integer: return static_cast<qint64>(value.get<std::int64_t>());
    case Json::value_t::number_unsigned: return static_cast<qint64>(value.get<std::uint64_t>());
    case Json::value_t::number_float: return value.get<double>();
    // Binary data is not carried over; it becomes null like the other two.
    case Json::value_t::null:
    case Json::value_t::binary:
    case Json::value_t::discarded: break;
    }
    return QCborValue(QCborValue::Null);
}

Json toJson(const QCborValue& value) {
    if (value.isMap()) {
        Json object = Json::object();
        // The named copy keeps both iterators on one map that lives through the loop.
        const QCborMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            object[it.key().toString().toStdString()] = toJson(it.value());
        }
        return object;
    }
    if (value.isArray()) {
        Json list = Json::array();
        for (const QCborValue& item : value.toArray()) {
            list.push_back(toJson(item));
        }
        return list;
    }
    if (value.isString()) {
        return value.toString().toStdString();
    }
    if (value.isBool()) {
        return value.toBool();
    }
    // isInteger() is true only for the integer type, so a double 3.0 goes on to the next check and
    // stays a decimal.
    if (value.isInteger()) {
        return static_cast<std::int64_t>(value.toInteger());
    }
    if (value.isDouble()) {
        return value.toDouble();
    }
    // Null, undefined and the remaining CBOR types, byte strings among them, end here as null.
    return nullptr;
}

}  // namespace zelmo
