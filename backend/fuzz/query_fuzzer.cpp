// The query string and the REST headers read from it: form decoding, the select/filter/order grammar
// (as table reads and as rpc arguments), Prefer, Range with its unit and a realtime filter.
// Input: raw query line, Prefer line, Range line, Range-Unit line, realtime filter.
#include "fuzz_support.h"

#include "http/query_string.h"
#include "realtime/binding.h"
#include "rest/prefer_header.h"
#include "rest/query_parser.h"
#include "rest/rest_error.h"
#include "rest/row_window.h"

using namespace zelmo;
using namespace zelmo::gateway;

namespace {

// A refusal must be a client error in the REST shape.
void requireRestRefusal(const RestError& error) {
    const HttpReply reply = error.reply();
    fuzzing::require(reply.status >= 400 && reply.status < 500, "REST refusal is no client error");
    fuzzing::require(fuzzing::errorShape(reply.body, {"code", "message"}), "REST refusal out of shape");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto input = fuzzing::parts(data, size, 5);
    const auto pairs = QueryString::decode(input[0]);
    for (const bool keysAreArguments : {false, true}) {
        try {
            const RestQuery query = QueryParser::parse(pairs, keysAreArguments);
            const Shape* root = query.shapes.count(QString()) ? &query.shapes.at(QString()) : nullptr;
            const auto window = RowWindow::of(input[2], input[3], root ? root->offset : std::nullopt,
                                              root ? root->limit : std::nullopt);
            fuzzing::require(window.offset >= 0, "negative offset");
        } catch (const RestError& error) {
            requireRestRefusal(error);
        }
    }
    PreferHeader prefer(input[1]);
    (void)prefer.value(QStringLiteral("return"));
    prefer.apply(QStringLiteral("count"));
    (void)prefer.applied();

    Binding binding;
    binding.filter = QString::fromUtf8(input[4]);
    if (binding.parseFilter() && !binding.filter.isEmpty()) {
        fuzzing::require(!binding.column.isEmpty(), "filter without a column");
    }
    return 0;
}
