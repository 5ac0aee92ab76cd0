#pragma once

#include "screen_fixture.h"

#include "shared/widgets/data_cell.h"

#include "state/stream_sink.h"

#include <QApplication>
#include <QDateTime>

#include <optional>
#include <vector>

namespace zelmo {
class BookingCategoriesScreen;
class BookingScreen;
class BookingTable;
class DataTableModel;
}

namespace zelmo::test {

// The values of a "bookings" row the tests vary; the rest is filled in.
struct BookingRow {
    QString id;
    QString status = QStringLiteral("pending");
    QString name = QStringLiteral("Maria Santos");
    QString reference{};
    QString agentId{};
    std::optional<QString> agentName = QStringLiteral("Dana Demo");
    QString categoryId = QStringLiteral("cat-resorts");
    std::optional<QString> categoryName = QStringLiteral("Resorts");
    QString categoryColor = QStringLiteral("#0F766E");
    QString email = QStringLiteral("maria@example.com");
    QString number = QStringLiteral("(212) 555-0142");
    std::optional<QString> numberE164 = QStringLiteral("+12125550142");
    std::optional<QString> numberNote{};
    QString emailStatus = QStringLiteral("not_sent");
    QString smsStatus = QStringLiteral("not_sent");
    bool editRequested = false;
    std::optional<QDateTime> submittedAt = QDateTime(QDate(2026, 3, 4), QTime(15, 0), Qt::UTC);

    Json toJson() const;
};

// The booking pages' world: the backend answers from the rows the tests set (filtering the list by
// stage, category and agent, and counting by stage and category as the server would), records the
// moves and category writes, and the change feed of the bookings is pushed by hand.
class BookingUiFixture : public ScreenFixture {
public:
    // The signed-in user, and the agent of every booking unless a row says otherwise.
    static const QString kOwnId;
    static const QString kOtherAgentId;

protected:
    BookingUiFixture();
    ~BookingUiFixture() override;

    // The page in the window, once it has asked for its rows.
    BookingScreen* openPipeline(int width = 1280, int height = 800);
    BookingCategoriesScreen* openCategories(int width = 1280, int height = 800);

    // What the backend answers.
    Json bookingRows = Json::array();
    Json categoryRows = Json::array();
    // Paths that fail as if the network were down.
    QStringList unreachable;
    // The status move (1-based, counted over the test) that the server refuses; 0 for none.
    int refusedMove = 0;
    bool categoryWritesFail = false;

    // The change feed of "bookings", once the page listens to it.
    std::optional<state::StreamSink<int>> feed;

    // The bodies of the stage moves, oldest first.
    std::vector<Json> moves() const;
    // How many times the booking list was read.
    int listReads() const;
    QString lastListQuery() const;
    std::vector<supabase::HttpRequest> categoryWrites(const QByteArray& method) const;
    QString toastText() const;

    BookingTable* table() const;
    const DataTableModel& model() const;
    int rowOf(const QString& bookingId) const;
    const DataCell& cell(const QString& bookingId, int column) const;
    // Clicks as a user would: a row's tick box, or the row itself in `column`.
    void tick(const QString& bookingId);
    void clickRow(const QString& bookingId, int column);
    // Presses the visible button under `widget` reading `text`.
    static bool press(QWidget* widget, const QString& text);
    // The dialog of type D open in the application, if any.
    template <class D>
    static D* openDialog();
    static void closeDialogs();

    BookingScreen* pipeline = nullptr;
    BookingCategoriesScreen* categories = nullptr;

private:
    supabase::HttpResponse answer(const supabase::HttpRequest& request);
    Json listed(const supabase::HttpRequest& request) const;
    int m_moves = 0;
};

template <class D>
D* BookingUiFixture::openDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<D*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

}  // namespace zelmo::test
