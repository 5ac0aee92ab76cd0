/*
 * Imports a sheet in three stages: insert the batch, send the rows, store the outcome with the
 * batch. Rows are handled by index into m_rows, and each one ends as a count or as an error in
 * m_result. Rows without a usable phone are turned away locally; the others collect into chunks
 * for send(), which follows m_mode. The mode starts at chunks and can change once, to row by row
 * or to stopped. After the batch exists, failed requests become row errors or batchUpdateFailure
 * and no longer end the run.
 */
#include "features/leads/data/lead_import.h"

#include "core/data/row_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"
#include "core/errors/row_type_error.h"
#include "core/utils/phone/phone.h"

#include "supabase/errors.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

namespace zelmo {
namespace {

using namespace std::chrono_literals;

const QString kBatches = QStringLiteral("lead_batches");
// Waits before the second and the third attempt of a request that failed transiently.
constexpr std::array<std::chrono::milliseconds, 2> kRetryDelays{1s, 2s};

// Missing text is sent as an explicit JSON null, so the key is present either way.
Json optionalText(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }

// A row without extra data gives an empty object, not null.
Json extraJson(const std::optional<LeadImportRow::ExtraData>& extra) {
    Json object = Json::object();
    if (extra) {
        for (const auto& [header, value] : *extra) {
            object[header.toStdString()] = value.toStdString();
        }
    }
    return object;
}

// PGRST202 is PostgREST's code for a function it cannot find, which tells an absent procedure from
// one that ran and failed.
bool isMissingProcedure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const supabase::PostgrestError& failure) {
        return failure.code() == QLatin1String("PGRST202");
    } catch (...) {
        return false;
    }
}

// The message a row gets for an answer that is neither a known word nor a row failure.
QString malformedAnswerMessage() {
    return AppFailure::from(RowTypeError(QStringLiteral("import_lead_rows.answers"), QStringLiteral("text"))).message();
}

// A row that failed inside the chunk: {code, message, details} as the database reported it.
QString rowFailureMessage(const Json& answer) {
    // The message is the one required part; without it the answer counts as malformed, while a
    // missing code or details is passed on as absent.
    const auto message = answer.find("message");
    if (message == answer.end() || !message->is_string()) {
        return malformedAnswerMessage();
    }
    std::optional<QString> code;
    if (const auto it = answer.find("code"); it != answer.end() && it->is_string()) {
        code = QString::fromStdString(it->get<std::string>());
    }
    const auto details = answer.find("details");
    // Rebuilt as the client's own error type, so a row's failure is worded the same way as a
    // failed request.
    return AppFailure::from(supabase::PostgrestError(QString::fromStdString(message->get<std::string>()), code,
                                                     details != answer.end() ? *details : Json(nullptr)))
        .message();
}

}  // namespace

LeadImport::LeadImport(supabase::SupabaseClient& client, Clock& clock, std::vector<QString> agentIds, QString name,
                       std::optional<QString> categoryId, LeadRepository::ColumnMapping columnMapping, QString fileName,
                       std::vector<LeadImportRow> rows, LeadRepository::ImportProgress onProgress)
    : m_client(&client), m_clock(&clock), m_agentIds(std::move(agentIds)), m_name(std::move(name)),
      m_categoryId(std::move(categoryId)), m_columnMapping(std::move(columnMapping)), m_fileName(std::move(fileName)),
      m_rows(std::move(rows)), m_onProgress(std::move(onProgress)) {}

// Rethrows to sort by type: a 503 is transient, a 409 is not unless its code is "57014", and an
// unknown exception is not.
bool LeadImport::isTransient(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const supabase::NetworkError&) {
        return true;
    } catch (const supabase::PostgrestError& failure) {
        // 408 and a cancelled statement ("57014") are time-outs.
        return failure.httpStatus() >= 500 || failure.httpStatus() == 408 || failure.code() == QLatin1String("57014");
    } catch (...) {
        return false;
    }
}

// Checked before the batch is inserted, so a refused run leaves nothing behind; sendRowByRow also
// divides by the number of agents.
QCoro::Task<LeadImportResult> LeadImport::run() {
    if (m_agentIds.empty()) {
        throw AppFailure(QStringLiteral("Select at least one agent to assign the leads to."));
    }
    // Every later request carries this id, so a failure here ends the run.
    QCoro::Task<QString> insert = asAppFailure(insertBatch());
    m_result.batchId = co_await std::move(insert);

    const int total = static_cast<int>(m_rows.size());
    // Starting at -1 lets an empty sheet report 0 of 0, while the closing report is dropped when
    // the last row had just filled a chunk.
    int reported = -1;
    const auto report = [&](int done) {
        if (m_onProgress && done != reported) {
            reported = done;
            m_onProgress(done, total);
        }
    };
    std::vector<int> chunk;
    chunk.reserve(LeadRepository::kImportChunkSize);
    for (int index = 0; index < total; ++index) {
        const QString phone = trimmedPhone(index);
        if (phone.isEmpty()) {
            fail(index, LeadImportResult::noPhoneReason());
            continue;
        }
        LeadImportRow& row = m_rows[static_cast<std::size_t>(index)];
        // A number already converted is kept; otherwise the conversion is tried here, and its
        // result is what chunkJson sends.
        if (!row.phoneE164) {
            row.phoneE164 = Phone::toE164(phone);
        }
        if (!row.phoneE164) {
            fail(index, LeadImportResult::notDialableReason(phone));
            continue;
        }
        chunk.push_back(index);
        if (static_cast<int>(chunk.size()) == LeadRepository::kImportChunkSize) {
            // The exchange leaves an empty vector behind for the next chunk.
            QCoro::Task<> sending = send(std::exchange(chunk, {}));
            co_await std::move(sending);
            // Progress counts sheet rows, including those turned away, so it can run ahead of the
            // number sent.
            report(index + 1);
        }
    }
    if (!chunk.empty()) {
        QCoro::Task<> sending = send(std::move(chunk));
        co_await std::move(sending);
    }
    report(total);

    // Rows turned away here were noted before the chunk they sat among was answered.
    std::stable_sort(m_result.errors.begin(), m_result.errors.end(),
                     [](const auto& a, const auto& b) { return a.row < b.row; });
    // Comes after the sort because it stores the errors in their final order.
    QCoro::Task<> update = updateBatch();
    co_await std::move(update);
    co_return std::move(m_result);
}

QCoro::Task<QString> LeadImport::insertBatch() {
    Json mapping = Json::object();
    for (const auto& [key, column] : m_columnMapping) {
        mapping[key.toStdString()] = column;
    }
    Json batch = Json::object();
    batch["name"] = m_name.trimmed().toStdString();
    batch["category_id"] = optionalText(m_categoryId);
    batch["uploaded_by"] = optionalText(m_client->auth().currentUserId());
    batch["file_name"] = m_fileName.toStdString();
    batch["column_mapping"] = std::move(mapping);
    // Counts the whole sheet, including rows that will be turned away.
    batch["total_rows"] = m_rows.size();
    QCoro::Task<Json> insert = m_client->from(kBatches).insert(std::move(batch)).select(QStringLiteral("id")).single();
    const Json inserted = co_await std::move(insert);
    co_return RowReader(inserted, kBatches).requiredText("id");
}

// A false from sendChunk means m_mode has just changed, so the same chunk falls through to the
// branch for the new mode and none of its rows is lost.
QCoro::Task<> LeadImport::send(std::vector<int> chunk) {
    if (m_mode == Mode::chunks) {
        QCoro::Task<bool> sending = sendChunk(chunk);
        if (co_await std::move(sending)) {
            co_return;
        }
    }
    if (m_mode == Mode::rowByRow) {
        QCoro::Task<> sending = sendRowByRow(chunk);
        co_await std::move(sending);
        co_return;
    }
    for (const int index : chunk) {
        fail(index, m_stopReason);
    }
}

// Sends one chunk and matches the answers to its rows by position. Before returning false it
// leaves the chunk's rows unrecorded, so that send() can record them once.
QCoro::Task<bool> LeadImport::sendChunk(const std::vector<int>& chunk) {
    Json agents = Json::array();
    for (const QString& id : m_agentIds) {
        agents.push_back(id.toStdString());
    }
    Json args = Json::object();
    args["p_batch_id"] = m_result.batchId.toStdString();
    // Advanced once per chunk, outside the retries, so repeated attempts carry the same position.
    args["p_position"] = m_chunksSent++;
    args["p_agent_ids"] = std::move(agents);
    args["p_turn"] = m_turn;
    args["p_category_id"] = optionalText(m_categoryId);
    args["p_rows"] = chunkJson(chunk);

    Json reply;
    std::exception_ptr failure;
    try {
        supabase::SupabaseClient* const client = m_client;
        // The closure keeps its own args and passes them on unchanged, so each attempt sends the
        // same request.
        QCoro::Task<Json> call = withRetries([client, args = std::move(args)] {
            return client->rpc(QStringLiteral("import_lead_rows"), args).execute();
        });
        reply = co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (isMissingProcedure(failure)) {
            m_mode = Mode::rowByRow;
            co_return false;
        }
        const QString message = AppFailure::from(failure).message();
        // Still transient after the last attempt: sending stops, and this chunk and the later ones
        // get the message without further requests.
        if (isTransient(failure)) {
            m_mode = Mode::stopped;
            m_stopReason = message;
            co_return false;
        }
        // Other failures concern this chunk alone; the mode stays as it is and the next chunk is
        // still sent.
        for (const int index : chunk) {
            fail(index, message);
        }
        co_return true;
    }

    // Stands in when the reply has no array of answers, so every row of the chunk is then noted as
    // having an unknown answer.
    static const Json kNoAnswers = Json::array();
    const Json* answers = &kNoAnswers;
    if (reply.is_object()) {
        if (const auto it = reply.find("answers"); it != reply.end() && it->is_array()) {
            answers = &*it;
        }
    }
    qint64 imported = 0;
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        const int index = chunk[i];
        // A reply may be shorter than the chunk: with 3 answers for 5 rows, the rows at positions
        // 3 and 4 fail here.
        if (i >= answers->size()) {
            fail(index, LeadImportResult::unknownAnswerReason());
            continue;
        }
        const Json& answer = (*answers)[i];
        if (answer.is_object()) {
            fail(index, rowFailureMessage(answer));
        } else if (answer.is_string() || answer.is_null()) {
            imported += tally(index, answer) ? 1 : 0;
        } else {
            fail(index, malformedAnswerMessage());
        }
    }
    // The backend's turn is the one to go on from; a reply without one moved on by the rows imported.
    const auto turn = reply.is_object() ? reply.find("turn") : reply.end();
    // With m_turn at 4 and 3 rows imported, a reply without a whole-number turn moves it to 7.
    m_turn = turn != reply.end() && turn->is_number_integer() ? turn->get<qint64>() : m_turn + imported;
    co_return true;
}

// Sends each row in a request of its own and tries it once; a failure is noted for that row and
// the loop goes on.
QCoro::Task<> LeadImport::sendRowByRow(const std::vector<int>& chunk) {
    for (const int index : chunk) {
        const LeadImportRow& row = m_rows[static_cast<std::size_t>(index)];
        Json args = Json::object();
        args["p_batch_id"] = m_result.batchId.toStdString();
        // The turn wraps round the agents: with 3 agents, turn 4 picks the one at index 1.
        args["p_agent_id"] = m_agentIds[static_cast<std::size_t>(m_turn % static_cast<qint64>(m_agentIds.size()))].toStdString();
        args["p_category_id"] = optionalText(m_categoryId);
        args["p_phone"] = trimmedPhone(index).toStdString();
        args["p_full_name"] = optionalText(row.fullName);
        args["p_email"] = optionalText(row.email);
        args["p_company"] = optionalText(row.company);
        args["p_extra"] = extraJson(row.extraData);
        Json answer;
        std::exception_ptr failure;
        try {
            QCoro::Task<Json> call = m_client->rpc(QStringLiteral("import_lead_row"), std::move(args)).execute();
            answer = co_await std::move(call);
            // Null is let through because tally() records it as an unknown answer; other types are
            // turned into a failure of this row.
            if (!answer.is_string() && !answer.is_null()) {
                throw RowTypeError(QStringLiteral("import_lead_row"), QStringLiteral("text"));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            fail(index, AppFailure::from(failure).message());
        } else if (tally(index, answer)) {
            ++m_turn;
        }
    }
}

// Of 100 rows with 90 imported, 6 duplicates, 1 dnc and 3 errors, this stores 90 imported, 7
// skipped and 3 error rows.
QCoro::Task<> LeadImport::updateBatch() {
    Json errors = Json::array();
    for (const auto& error : m_result.errors) {
        errors.push_back({{"row", error.row}, {"reason", error.reason.toStdString()}});
    }
    Json values = Json::object();
    values["imported_rows"] = m_result.imported;
    values["skipped_rows"] = m_result.duplicates + m_result.dnc;
    values["error_rows"] = m_result.errors.size();
    values["errors"] = std::move(errors);
    try {
        supabase::SupabaseClient* const client = m_client;
        QCoro::Task<Json> call = withRetries([client, values = std::move(values), id = m_result.batchId] {
            return client->from(kBatches).update(values).eq(QStringLiteral("id"), id).execute();
        });
        co_await std::move(call);
    } catch (...) {
        // The rows have been dealt with by now, so the failure travels inside the result instead
        // of replacing it.
        m_result.batchUpdateFailure = AppFailure::from(std::current_exception());
    }
}

// Takes a function because each attempt needs a fresh task. Attempts 0 and 1 wait 1 s and 2 s
// after a transient failure; attempt 2 equals the number of delays and rethrows.
QCoro::Task<Json> LeadImport::withRetries(std::function<QCoro::Task<Json>()> request) {
    for (std::size_t attempt = 0;; ++attempt) {
        std::exception_ptr failure;
        try {
            QCoro::Task<Json> call = request();
            co_return co_await std::move(call);
        } catch (...) {
            // Kept for use after the handler, since co_await is not allowed inside a catch block.
            failure = std::current_exception();
        }
        if (attempt == kRetryDelays.size() || !isTransient(failure)) {
            std::rethrow_exception(failure);
        }
        QCoro::Task<> wait = m_clock->sleep(kRetryDelays[attempt]);
        co_await std::move(wait);
    }
}

// Rows go out in the order of the chunk, which sendChunk relies on when it pairs answers with
// rows.
Json LeadImport::chunkJson(const std::vector<int>& chunk) const {
    Json rows = Json::array();
    for (const int index : chunk) {
        const LeadImportRow& row = m_rows[static_cast<std::size_t>(index)];
        Json item = Json::object();
        item["phone"] = trimmedPhone(index).toStdString();
        item["phone_e164"] = optionalText(row.phoneE164);
        item["full_name"] = optionalText(row.fullName);
        item["email"] = optionalText(row.email);
        item["company"] = optionalText(row.company);
        item["extra_data"] = extraJson(row.extraData);
        rows.push_back(std::move(item));
    }
    return rows;
}

// A null answer becomes an empty word and ends as an unknown answer. Duplicates and dnc rows are
// only counted, while the last two branches add an error, so no row is recorded twice.
bool LeadImport::tally(int index, const Json& answer) {
    const std::string word = answer.is_string() ? answer.get<std::string>() : std::string();
    if (word == "imported") {
        ++m_result.imported;
        return true;
    }
    if (word == "duplicate") {
        ++m_result.duplicates;
    } else if (word == "dnc") {
        ++m_result.dnc;
    } else if (word == "invalid_phone") {
        fail(index, LeadImportResult::notDialableReason(trimmedPhone(index)));
    } else {
        fail(index, LeadImportResult::unknownAnswerReason());
    }
    return false;
}

// The fallback turns index 0 into row 2. Entries are appended as they occur, and run() sorts them
// by row at the end.
void LeadImport::fail(int index, const QString& reason) {
    // Without the sheet's own numbering the header is row 1 and the data follows it.
    m_result.errors.push_back({.row = m_rows[static_cast<std::size_t>(index)].sheetRow.value_or(index + 2), .reason = reason});
}

// A missing phone and a blank one both come back empty, so run() turns them away for the same
// reason.
QString LeadImport::trimmedPhone(int index) const {
    const auto& phone = m_rows[static_cast<std::size_t>(index)].phone;
    return phone ? phone->trimmed() : QString();
}

}  // namespace zelmo
