#pragma once

#include "features/booking/domain/booking.h"
#include "features/booking/domain/booking_prefill.h"
#include "features/booking/domain/parsed_booking.h"
#include "features/contacts/domain/contact.h"
#include "shared/widgets/form_scaffold_dialog.h"

#include "state/provider_subscription.h"

#include <QCoroTask>

#include <optional>

class QPlainTextEdit;
class QScrollArea;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class BookingFormCategoryField;
class BookingFormChoiceField;
class BookingFormNameField;
class BookingFormPasteBox;
class BookingFormRow;
class BookingFormSchedule;
class Clock;
class TextField;

// The one form in which bookings are made and changed. A new booking can be filled from a pasted
// block and from a picked contact (whose lead batch gives the leads source); one made from a lead
// carries the lead and its contact. Saving an edit of a returned booking, or of one whose edit was
// requested, hands it back for review.
//
// The form is 720 pixels wide; in a window narrower than 780 it takes 92% of the window and stacks
// the fields of each line.
class BookingFormDialog : public FormScaffoldDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 720;
    static constexpr int kStackBelow = 780;

    // Opens the form over `context`'s window: on `booking` when given, else for a new booking of the
    // preset category and the prefill's values. True after a save, false otherwise.
    static QCoro::Task<bool> show(QWidget* context, state::ProviderContainer& container,
                                  std::optional<Booking> booking = std::nullopt,
                                  std::optional<QString> categoryId = std::nullopt,
                                  std::optional<BookingPrefill> prefill = std::nullopt);

    BookingFormDialog(state::ProviderContainer& container, std::optional<Booking> booking,
                      std::optional<QString> categoryId, std::optional<BookingPrefill> prefill, QWidget* parent = nullptr);

    // Lays the form out for a window `windowWidth` pixels wide.
    void fitWindowWidth(int windowWidth);

    BookingFormPasteBox* pasteBox() const { return m_paste; }
    QWidget* returnNote() const { return m_returnNote; }
    BookingFormCategoryField* categoryField() const { return m_category; }
    BookingFormNameField* nameField() const { return m_name; }
    TextField* ageField() const { return m_age; }
    TextField* ltTypeField() const { return m_ltType; }
    TextField* countryField() const { return m_country; }
    BookingFormChoiceField* civilStatusChoice() const { return m_civilStatus; }
    TextField* numberField() const { return m_number; }
    TextField* numberNoteField() const { return m_numberNote; }
    TextField* emailField() const { return m_email; }
    BookingFormSchedule* schedule() const { return m_schedule; }
    BookingFormChoiceField* leadsSourceChoice() const { return m_leadsSource; }
    TextField* dialerField() const { return m_dialer; }
    QPlainTextEdit* remarksEditor() const { return m_remarks; }
    const QList<BookingFormRow*>& rows() const { return m_rows; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillInitialValues(const std::optional<QString>& categoryId);
    QWidget* buildFields();
    void listenToSources();
    void _applyPaste(const QString& text);
    void placeParsed(const ParsedBooking& parsed);
    void _applyContact(const Contact& contact);
    QCoro::Task<> _fillLeadsSource(QString contactId);
    bool passesRequiredChoices();
    QCoro::Task<> _submit();

    state::ProviderContainer& m_container;
    const Clock& m_clock;
    std::optional<Booking> m_booking;
    std::optional<BookingPrefill> m_prefill;
    // Whether saving hands the booking back for review: it was returned, or its edit was requested,
    // when the form opened.
    bool m_resubmits = false;
    int m_leadsSourceLookups = 0;

    BookingFormPasteBox* m_paste = nullptr;
    QWidget* m_returnNote = nullptr;
    BookingFormCategoryField* m_category;
    BookingFormNameField* m_name;
    TextField* m_age;
    TextField* m_ltType;
    TextField* m_country;
    BookingFormChoiceField* m_civilStatus;
    TextField* m_number;
    TextField* m_numberNote;
    TextField* m_email;
    BookingFormSchedule* m_schedule;
    BookingFormChoiceField* m_leadsSource;
    TextField* m_dialer;
    QPlainTextEdit* m_remarks;
    QList<BookingFormRow*> m_rows;
    QScrollArea* m_scroll = nullptr;

    state::ProviderSubscription m_categories;
    state::ProviderSubscription m_contacts;
    state::ProviderSubscription m_batches;
};

}  // namespace zelmo
