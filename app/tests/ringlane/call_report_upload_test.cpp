/*
 * Checks the parts of a report upload without a network: the retry rules, the endpoint and
 * headers, the local copy, and the splitting of reports that are too large for one body. A
 * scripted transport records each request and answers with the next status, while a manual clock
 * makes the waits between attempts pass at once. The last tests run the whole path, in which the
 * collector closes an interval and postReport hands one body or several segments to the uploader.
 */
#include "base/manual_clock.h"
#include "ringlane/utils/stats/call_report_collector.h"
#include "ringlane/utils/stats/call_report_segmenter.h"
#include "ringlane/utils/stats/call_report_uploader.h"
#include "scripted_stats_source.h"
#include "supabase/errors.h"
#include "testing/await.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

namespace zelmo::ringlane {
namespace {

using std::chrono::milliseconds;
using testing::ScriptedStatsSource;
using testing::stats;

// Answers each request with the next scripted status (0: the network fails); 200 when none is left.
class ScriptedTransport final : public supabase::HttpTransport {
public:
    QCoro::Task<supabase::HttpResponse> send(supabase::HttpRequest request) override {
        // Recorded before the outcome is decided, so attempts that end in a network failure are
        // counted as well.
        requests.push_back(request);
        const int status = statuses.empty() ? 200 : statuses.front();
        if (!statuses.empty()) {
            statuses.pop_front();
        }
        if (status == 0) {
            // Thrown inside a coroutine, the error is held in the task and reaches the uploader
            // when it awaits the response, as a real connection failure would.
            throw supabase::NetworkError(QStringLiteral("connection refused"));
        }
        co_return supabase::HttpResponse{status, {}, QByteArrayLiteral("{}")};
    }

    std::deque<int> statuses;
    std::vector<supabase::HttpRequest> requests;
};

// Lets a test see whether an upload has finished without blocking on it. The task is taken by
// value so that the coroutine keeps it alive across its waits, and the flag must outlive the
// coroutine because it is written through a plain pointer at the end.
QCoro::Task<> flagWhenDone(QCoro::Task<bool> task, bool* done) {
    co_await std::move(task);
    *done = true;
}

class CallReportUploadTest : public ::testing::Test {
protected:
    ManualClock clock;
    QTemporaryDir temp;
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::shared_ptr<CallReportUploader> uploader =
        std::make_shared<CallReportUploader>(transport, TemporaryFolder(temp.path()), clock);
};

TEST_F(CallReportUploadTest, RetriesServerAndNetworkFailuresButNotRefusals) {
    struct Case {
        std::deque<int> statuses;
        std::size_t attempts;
    };
    // Each case lists the scripted answers and the number of requests they should lead to. Server
    // errors and network failures (0) are retried up to three attempts in all. Any 4xx ends the
    // upload, even as the second answer in {500, 400}, and 201 counts as success just as 200 does.
    // An attempt beyond the script would get a 200 but still raise the count.
    const Case cases[] = {{{404}, 1}, {{500, 500, 500}, 3}, {{0, 0, 0}, 3}, {{503, 201}, 2}, {{500, 400}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "first status " << c.statuses.front());
        transport->requests.clear();
        transport->statuses = c.statuses;
        bool done = false;
        auto running = flagWhenDone(uploader->uploadWithRetry(QUrl(QStringLiteral("https://sig.example/call_report")),
                                                              {}, QByteArrayLiteral("{}")),
                                    &done);
        // The waits are 1 s and then 2 s; there is no third.
        EXPECT_EQ(transport->requests.size(), 1u);
        clock.advance(milliseconds(999));
        EXPECT_EQ(transport->requests.size(), 1u);
        clock.advance(milliseconds(1));
        // One second in, a case with a single attempt is still at one and the others are at two,
        // as the third attempt has another two seconds to wait.
        EXPECT_EQ(transport->requests.size(), std::min<std::size_t>(c.attempts, 2));
        clock.advance(milliseconds(2000));
        // Far longer than either wait, to show that nothing is still scheduled after the last
        // attempt.
        clock.advance(milliseconds(10000));
        EXPECT_EQ(transport->requests.size(), c.attempts);
        EXPECT_TRUE(done);
    }
    EXPECT_EQ(transport->requests.back().method, "POST");
}

TEST_F(CallReportUploadTest, EndpointsAndHeaders) {
    // The scheme turns from wss to https or from ws to http, and path, query and fragment give way
    // to /call_report. Port 443 is dropped as the https default, while 8080 and 14938 have to
    // stay.
    const std::pair<const char*, const char*> endpoints[] = {
        {"wss://rtc.example.com:443/?voice_sdk_id=abc", "https://rtc.example.com/call_report"},
        {"ws://127.0.0.1:8080", "http://127.0.0.1:8080/call_report"},
        {"wss://rtc.example.com:14938#frag", "https://rtc.example.com:14938/call_report"},
    };
    for (const auto& [address, endpoint] : endpoints) {
        EXPECT_EQ(CallReportUploader::endpointFor(QString::fromLatin1(address)), QUrl(QString::fromLatin1(endpoint)));
    }
    EXPECT_FALSE(CallReportUploader::endpointFor(QStringLiteral("not a url")));

    CallReportUpload upload;
    upload.callId = QStringLiteral("call-1");
    upload.callReportId = QStringLiteral("report-1");
    const supabase::HttpHeaders base{
        {"Content-Type", "application/json"}, {"x-call-report-id", "report-1"}, {"x-call-id", "call-1"}};
    EXPECT_EQ(CallReportUploader::headersFor(upload), base);
    upload.voiceSdkId = QStringLiteral("sdk-9");
    supabase::HttpHeaders withSdk = base;
    withSdk.append(std::pair<QByteArray, QByteArray>("x-voice-sdk-id", "sdk-9"));
    EXPECT_EQ(CallReportUploader::headersFor(upload), withSdk);
    // A line break would let the server's text write headers of its own.
    for (const char* unsafe : {"sdk\r\nx-evil: 1", "sdk\nx", "sdk\r"}) {
        // A lone CR or LF is enough to leave the header out. The report's other headers are
        // unaffected, so an unusable id does not stop the upload.
        upload.voiceSdkId = QString::fromLatin1(unsafe);
        EXPECT_EQ(CallReportUploader::headersFor(upload), base) << unsafe;
    }
}

TEST_F(CallReportUploadTest, LocalCopyHasASafeNameAndIsReplaced) {
    // Dots, slashes and line breaks are removed while letters, digits and the hyphen stay, so
    // "../../etc/ab", CR, LF, "c-1" becomes "etcabc-1" and the file cannot land outside its
    // folder.
    const auto first = uploader->saveCallReportToFile(QStringLiteral("../../etc/ab\r\nc-1"), QStringLiteral("{\"a\":1}"));
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, temp.path() + QStringLiteral("/zelmo/call_stats/call_stats_etcabc-1.json"));
    // The new content is shorter than the old, so bytes left over from the first copy would show
    // up in the read below.
    const auto second = uploader->saveCallReportToFile(QStringLiteral("../../etc/ab\r\nc-1"), QStringLiteral("{}"));
    EXPECT_EQ(second, first);
    QFile file(*first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArrayLiteral("{}"));
    EXPECT_EQ(QDir(temp.path() + QStringLiteral("/zelmo/call_stats")).entryList(QDir::Files).size(), 1);
}

TEST(CallReportSegmenterTest, SlicesByTheAverageIntervalAndNumbersOn) {
    // Five intervals of 0.7 M characters: two make 1.4 M and fit, a third would bring it to 2.1 M
    // and does not. They are therefore split 2, 2 and 1.
    const std::string filler(700000, 'x');
    const std::vector<Json> intervals(5, Json{{"intervalStartUtc", filler}});
    const Json summary{{"callId", "c1"}};
    const Json logs = Json::array({Json{{"message", "m"}}});
    int counter = 0;
    const std::vector<Json> segments = CallReportSegmenter::segment(summary, intervals, logs, counter);
    // About 1.99 M characters of room take two intervals of 0.7 M each.
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0]["stats"].size(), 2u);
    EXPECT_EQ(segments[2]["stats"].size(), 1u);
    // The logs travel once, in the first segment, whereas the summary is repeated in each so that
    // a segment can be matched to its call.
    EXPECT_EQ(segments[0]["logs"], logs);
    EXPECT_FALSE(segments[1].contains("logs"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(segments[i]["segment"], i);
        EXPECT_EQ(segments[i]["summary"], summary);
        EXPECT_LE(segments[i].dump().size(), std::size_t(CallReportSegmenter::kMaxBodyLength));
    }
    EXPECT_EQ(counter, 3);
    // The counter is passed by reference and moves on by the number of segments made, so a later
    // call for the same report continues at 3 and no number is used twice.
    EXPECT_EQ(CallReportSegmenter::segment(summary, intervals, logs, counter).front()["segment"], 3);
}

// One closed interval and a log entry of `padding` characters, posted through a scripted transport.
std::vector<supabase::HttpRequest> postedReport(int padding) {
    ManualClock clock;
    QTemporaryDir temp;
    auto transport = std::make_shared<ScriptedTransport>();
    auto log = std::make_shared<CallReportLogCollector>(1000, QStringLiteral("debug"), clock);
    CallReportCollector collector(
        log, {}, clock, std::make_shared<CallReportUploader>(transport, TemporaryFolder(temp.path()), clock));
    ScriptedStatsSource source;
    source.reports = {{stats("out", "outbound-rtp", {{"kind", "audio"}, {"bytesSent", 10}})}};
    collector.start(source);
    clock.advance(milliseconds(5000));
    zelmo::testing::await(collector.stop());
    // Each x takes one byte in the JSON and needs no escaping, so the body grows by exactly the
    // padding. The entry is added even for a padding of 0, which keeps the rest of the body the
    // same length.
    log->addLog(QStringLiteral("info"), QString(padding, u'x'));
    CallSummary summary;
    summary.callId = QStringLiteral("call-1");
    summary.direction = QStringLiteral("outbound");
    summary.state = QStringLiteral("done");
    // Awaited to the end, because the clock, the folder and the transport are locals that the
    // upload still uses.
    zelmo::testing::await(collector.postReport(QStringLiteral("report-1"), QStringLiteral("ws://127.0.0.1:1"), summary,
                                                std::nullopt));
    return transport->requests;
}

TEST(CallReportPostTest, OneBodyUpToTheLimitAndSegmentsBeyond) {
    const auto probe = postedReport(0);
    ASSERT_EQ(probe.size(), 1u);
    // The probe's body is all overhead, so the limit minus its size is the padding that fills a
    // body to the last byte. If the overhead were 600 bytes, for example, the padding would be the
    // limit minus 600.
    const int exact = CallReportSegmenter::kMaxBodyLength - int(probe[0].body.size());

    const auto whole = postedReport(exact);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].body.size(), CallReportSegmenter::kMaxBodyLength);
    EXPECT_FALSE(Json::parse(whole[0].body.toStdString()).contains("segment"));

    // One byte over the limit switches to segments. Splitting goes by intervals and there is just
    // one, so a single request results, and the segment number in it tells the two paths apart.
    const auto segmented = postedReport(exact + 1);
    ASSERT_EQ(segmented.size(), 1u);
    const Json payload = Json::parse(segmented[0].body.toStdString());
    EXPECT_EQ(payload["segment"], 0);
    EXPECT_EQ(payload["logs"].size(), 1u);
    EXPECT_EQ(payload["summary"]["sdkVersion"], "4.4.0");
    EXPECT_FALSE(payload["summary"].contains("voiceSdkId"));
}

TEST(CallReportPostTest, NoIntervalNoFileNoUpload) {
    ManualClock clock;
    QTemporaryDir temp;
    auto transport = std::make_shared<ScriptedTransport>();
    CallReportCollector collector(nullptr, {}, clock,
                                  std::make_shared<CallReportUploader>(transport, TemporaryFolder(temp.path()), clock));
    ScriptedStatsSource source;
    source.reports = {{stats("out", "outbound-rtp", {{"kind", "audio"}})}};
    collector.start(source);
    // Stopping 1 ms short of five seconds leaves no closed interval. Without one postReport has
    // nothing to deliver: it sends no request and does not even create the folder for the local
    // copy.
    clock.advance(milliseconds(4999));
    zelmo::testing::await(collector.stop());
    CallSummary summary;
    summary.callId = QStringLiteral("c1");
    zelmo::testing::await(collector.postReport(QStringLiteral("r"), QStringLiteral("ws://127.0.0.1:1"), summary, std::nullopt));
    EXPECT_TRUE(transport->requests.empty());
    EXPECT_FALSE(QDir(temp.path() + QStringLiteral("/zelmo/call_stats")).exists());
}

}  // namespace
}  // namespace zelmo::ringlane
