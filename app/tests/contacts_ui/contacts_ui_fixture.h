#pragma once

#include "fake_softphone_line.h"
#include "screen_fixture.h"

#include <QApplication>
#include <QDateTime>
#include <QStringList>

#include <optional>
#include <vector>

namespace zelmo::test {

// The values of a "contacts" row the tests vary; the rest stays empty.
struct ContactRow {
    QString id;
    QString fullName;
    std::optional<QString> company{};
    std::optional<QString> phonePrimary{};
    std::optional<QString> phoneMobile{};
    std::optional<QString> phoneAlt{};
    std::optional<QString> email{};
    std::optional<QString> city{};
    std::optional<QString> state{};
    std::optional<QString> zip{};
    std::optional<QString> timezone{};
    QStringList tags{};
    QString status = QStringLiteral("active");
    std::optional<QString> assignedUserId{};
    std::optional<QString> assignedName{};
    bool isDnc = false;
    bool smsOptedOut = false;
    std::optional<QDateTime> lastContactedAt{};

    Json toJson() const;
};

// The contacts pages' world: the backend answers from the rows the tests set, an agent is signed in and
// the softphone line is steered (registered and idle unless told otherwise).
class ContactsUiFixture : public ScreenFixture {
protected:
    static const QString kOwnId;

    ContactsUiFixture();
    ~ContactsUiFixture() override;

    // Puts `screen`, or any widget, into the window at the given size and lets its loads land.
    template <class Screen>
    Screen* open(int width, int height = 800) {
        Screen* next = ScreenFixture::open<Screen>(width, height);
        settleLoads();
        return next;
    }
    void show(QWidget* next, int width, int height = 800);
    // Lets the pending loads and their rebuilds land.
    static void settleLoads();

    static ContactRow person(const QString& id, const QString& name, const QString& phone);
    // The shown top-level dialog of type D, once one is there.
    template <class D>
    static D* shownDialog() {
        D* found = nullptr;
        waitFor(
            [&found] {
                found = topDialog<D>();
                return found != nullptr;
            },
            300);
        return found;
    }
    template <class D>
    static D* topDialog();

    // What the backend holds and answers.
    std::vector<ContactRow> contacts;
    QStringList tags;
    Json calls = Json::array();
    Json messages = Json::array();
    Json notes = Json::array();
    // Paths that fail with a server error.
    QStringList failing;
    // Set: the server's answer to a new contact, in place of storing it.
    std::optional<Json> insertRefusal;

    FakeSoftphoneLine& line();

private:
    supabase::HttpResponse answer(const supabase::HttpRequest& request);
    Json writtenRow(const supabase::HttpRequest& request);
};

template <class D>
D* ContactsUiFixture::topDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<D*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

}  // namespace zelmo::test
