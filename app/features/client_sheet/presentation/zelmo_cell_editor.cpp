/*
 * Edits one sheet cell in a modal dialog and answers with the new value. show() creates the
 * dialog, ask() opens it and waits for its end. The constructor loads the cell into m_initialText,
 * m_option, m_date and m_time, then _editor builds the widgets that suit the column's type.
 * _save() turns the current input into JSON and has three outcomes: a value, a JSON null for a
 * blank, or std::nullopt for input that must not be stored. Only Clear and Save set m_result, so
 * cancelling changes nothing.
 */
#include "features/client_sheet/presentation/zelmo_cell_editor.h"

#include "core/data/backend_timestamp.h"
#include "core/theme/style_role.h"
#include "core/utils/async/dialog_end.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/formatters/fmt.h"
#include "core/utils/locale/app_locale.h"
#include "core/utils/phone/phone.h"
#include "core/utils/text/field_limits.h"
#include "features/client_sheet/domain/sheet_value.h"
#include "features/client_sheet/presentation/zelmo_cell_editor_agents.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/plain_text_limit.h"
#include "shared/widgets/skeleton.h"
#include "shared/widgets/time_picker_dialog.h"

#include "base/clock.h"
#include "shared/widgets/typography.h"
#include "state/provider_container.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmo {

namespace {

constexpr int kMaxTextLines = 3;

// Sizes the text box to `lines` lines of text, one to kMaxTextLines; more scroll.
void showLines(QPlainTextEdit* box, int lines) {
    // An empty box still gets one line, and five typed lines are shown as three.
    const int shown = std::clamp(lines, 1, kMaxTextLines);
    box->ensurePolished();  // the style sheet's padding and border are known once polished
    const QMargins frame = box->contentsMargins();
    // The document margin counts twice, for top and bottom; the frame margins come on top of the
    // text height.
    box->setFixedHeight(box->fontMetrics().lineSpacing() * shown + 2 * int(box->document()->documentMargin()) +
                        frame.top() + frame.bottom() + 2);
    box->setVerticalScrollBarPolicy(lines > kMaxTextLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// The number `text` reads as once the currency sign and thousands commas are dropped ("$1,250"):
// whole without a point, decimal with one. None for anything else ("75k", "700-720", "1.2.3", a
// number too large to hold): such a text is refused rather than stored as another number or as none.
std::optional<Json> numberOf(QString text) {
    static const QRegularExpression plain(QStringLiteral("^-?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    text.remove(QLatin1Char('$')).remove(QLatin1Char(','));
    if (!plain.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    // Whole numbers skip double, which cannot hold every integer above 2^53: 9007199254740993
    // keeps its last digit this way.
    if (!text.contains(QLatin1Char('.'))) {
        const qlonglong whole = text.toLongLong(&ok);
        // ok is false when the digits do not fit in 64 bits.
        return ok ? std::optional(Json(static_cast<std::int64_t>(whole))) : std::nullopt;
    }
    const double decimal = text.toDouble(&ok);
    return ok ? std::optional(Json(decimal)) : std::nullopt;
}

// A stored time's hour and minute: "9:30", "09:30:00"; 0 for a part that is not a whole number,
// none without a ":" or for a time no clock shows.
std::optional<QTime> timeOf(const QString& text) {
    // Parts after the minute are ignored: "14:05:30" gives 14:05, while "25:00" is not a valid
    // time and gives none.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2) {
        return std::nullopt;
    }
    const QTime time(parts[0].trimmed().toInt(), parts[1].trimmed().toInt());
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

// Plain text, so that column names or typed input holding markup characters appear literally. The
// muted look is not set here; callers that want it add it with Typography::setMuted.
QLabel* mutedLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// The buttons are created in the initializer list, well before they are laid out, because _editor
// can reach showHint, which already enables or disables m_saveButton.
ZelmoCellEditor::ZelmoCellEditor(state::ProviderContainer& container, ZelmoColumn column, ZelmoRow row, QWidget* parent)
    : QDialog(parent),
      m_container(container),
      m_column(std::move(column)),
      m_row(std::move(row)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))),
      m_clear(new QPushButton(QStringLiteral("Clear"))),
      m_saveButton(new QPushButton(QStringLiteral("Save"))) {
    setWindowTitle(m_column.label);
    setModal(true);
    // The four values read from the cell must be in place before _editor runs, as the widgets are
    // filled from them.
    const std::optional<QString> current = SheetValue::text(m_row.cell(m_column));
    m_initialText = current.value_or(QString());
    m_option = current;
    if (current && m_column.type == ZelmoColumnType::date) {
        // Only the date part is kept. If the text cannot be read, m_date stays empty and the
        // editor shows "No date set".
        if (const auto date = BackendTimestamp::parseAsWritten(*current)) {
            m_date = date->date();
        }
    }
    if (current && m_column.type == ZelmoColumnType::time) {
        m_time = timeOf(*current);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    auto* title = mutedLabel(m_column.label);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    layout->addWidget(title);
    auto* content = new QWidget;
    content->setFixedWidth(kContentWidth);
    auto* editor = new QVBoxLayout(content);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->setSpacing(6);
    _editor(editor);
    layout->addWidget(content);

    StyleRoles::apply(m_cancel, StyleRole::Outlined);
    StyleRoles::apply(m_clear, StyleRole::Outlined);
    m_saveButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_saveButton);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        // A JSON null inside a result means "empty this cell", which differs from the unset result
        // that Cancel leaves.
        m_result = ZelmoCellResult{Json()};
        accept();
    });
    connect(m_saveButton, &QPushButton::clicked, this, [this] {
        // This tests whether there is an answer, not whether it is null: a blank input gives a
        // JSON null and is accepted. Refused input leaves the dialog open.
        if (const std::optional<Json> value = _save()) {
            m_result = ZelmoCellResult{*value};
            accept();
        }
    });
}

ZelmoCellEditor::~ZelmoCellEditor() = default;

// Makes only the widgets of the column's type. Other methods rely on this: text() picks its source
// by whether m_textBox or m_line is set, and showChosen() does nothing without m_shown.
void ZelmoCellEditor::_editor(QVBoxLayout* layout) {
    const auto caption = [layout](const QString& text) {
        QLabel* label = mutedLabel(text);
        Typography::setMuted(label);
        layout->addWidget(label);
    };
    switch (m_column.type) {
    case ZelmoColumnType::text:
        caption(m_column.label);
        m_textBox = new QPlainTextEdit(m_initialText);
        // Tab moves on to the buttons instead of typing a tab character into the cell.
        m_textBox->setTabChangesFocus(true);
        PlainTextLimit::apply(m_textBox, FieldLimits::cellText);
        layout->addWidget(m_textBox);
        // One line that grows with what is typed, up to three, then scrolls.
        connect(m_textBox->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, m_textBox,
                [box = m_textBox](const QSizeF& size) { showLines(box, int(size.height())); });
        // Sets a starting height, since the signal above reports only later size changes.
        showLines(m_textBox, 1);
        m_textBox->setFocus();
        break;
    case ZelmoColumnType::number:
    case ZelmoColumnType::phone:
        caption(m_column.label);
        m_line = new QLineEdit(m_initialText);
        m_line->setMaxLength(FieldLimits::cellText);
        m_line->setInputMethodHints(m_column.type == ZelmoColumnType::number ? Qt::ImhFormattedNumbersOnly
                                                                             : Qt::ImhDialableCharactersOnly);
        layout->addWidget(m_line);
        m_line->setFocus();
        m_hint = mutedLabel(QString());
        m_hint->setWordWrap(true);
        // Caps the wrapped hint at two lines of text.
        m_hint->setMaximumHeight(m_hint->fontMetrics().lineSpacing() * 2 + 2);
        layout->addWidget(m_hint);
        connect(m_line, &QLineEdit::textChanged, this, [this] { showHint(); });
        // Called once by hand because textChanged does not fire for the text already in the box: a
        // stored "75k" in a number column must disable Save before any typing.
        showHint();
        break;
    case ZelmoColumnType::date:
    case ZelmoColumnType::time:
        pickRow(layout, m_column.type == ZelmoColumnType::date);
        showChosen();
        break;
    case ZelmoColumnType::dropdown: {
        caption(m_column.label);
        m_choices = new QComboBox;
        layout->addWidget(m_choices);
        // The first entry has no value, so choosing "--" stores null. fillChoices counts on this
        // entry being at index 0.
        QList<std::pair<QString, std::optional<QString>>> items{{QStringLiteral("--"), std::nullopt}};
        for (const QString& option : m_column.options) {
            items.append({option, option});
        }
        fillChoices(items);
        break;
    }
    case ZelmoColumnType::agent:
        m_agentPages = new QStackedWidget;
        layout->addWidget(m_agentPages);
        // The agent list may still be loading or may fail, so the page is rebuilt by showAgents on
        // each state delivered here.
        m_agentsSubscription = m_container.listen(
            zelmoAgentsProvider,
            [this](const state::AsyncValue<std::vector<ZelmoRepository::Agent>>& agents) { showAgents(agents); }, true);
        break;
    }
}

void ZelmoCellEditor::pickRow(QVBoxLayout* layout, bool date) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    m_shown = mutedLabel(QString());
    auto* pick = new QPushButton(QStringLiteral("Pick"));
    StyleRoles::apply(pick, StyleRole::Outlined);
    line->addWidget(m_shown, 1);
    line->addWidget(pick);
    layout->addWidget(row);
    // The returned task can be dropped: a QCoro task starts at once and carries on without its
    // handle.
    connect(pick, &QPushButton::clicked, this, [this, date] {
        if (date) {
            _pickDate();
        } else {
            _pickTime();
        }
    });
}

void ZelmoCellEditor::showChosen() {
    // Only pickRow creates m_shown, so the date and time setters do nothing visible in an editor
    // of another type.
    if (!m_shown) {
        return;
    }
    QString text;
    if (m_column.type == ZelmoColumnType::date) {
        text = m_date ? Fmt::numericDate(*m_date) : QStringLiteral("No date set");
    } else {
        text = m_time ? AppLocale::locale().toString(*m_time, QLocale::ShortFormat) : QStringLiteral("No time set");
    }
    const bool none = m_column.type == ZelmoColumnType::date ? !m_date : !m_time;
    m_shown->setText(text);
    if (none) {
        Typography::setMuted(m_shown);
    } else {
        // A value picked after "No date set" must lose the muted look that the empty state gave
        // the label.
        StyleRoles::clear(m_shown);
    }
}

void ZelmoCellEditor::showHint() {
    const QString typed = m_line->text().trimmed();
    // Validity is asked of _save itself, so the button can never allow a text that saving would
    // refuse. An empty box counts as storable, which keeps Save enabled for blanking a cell.
    const bool storable = _save().has_value();
    m_saveButton->setEnabled(storable);
    // A number that reads says nothing more; a phone number says how it will be dialled.
    if (typed.isEmpty() || (storable && m_column.type == ZelmoColumnType::number)) {
        m_hint->clear();
        m_hint->hide();
        return;
    }
    m_hint->show();
    if (m_column.type == ZelmoColumnType::number) {
        m_hint->setText(QStringLiteral("Not a number. Type it in digits, like 75000 or 12.5"));
        Typography::setTextColor(m_hint, AppColors::danger());
        return;
    }
    // This is the same test _save uses for phones, so the success hint and an enabled Save go
    // together. The E.164 form is only shown; the typed text is what gets stored.
    const std::optional<QString> e164 = Phone::toE164(typed);
    if (e164) {
        m_hint->setText(QStringLiteral("Dialable as ") + *e164);
        Typography::setTextColor(m_hint, AppColors::success());
    } else {
        m_hint->setText(QStringLiteral("Not a dialable number"));
        Typography::setTextColor(m_hint, AppColors::danger());
    }
}

// Replaces the page with one for the list's current state: choices, an error note or a
// placeholder. m_option lives outside the pages, so the choice survives a reload, and Save still
// returns the stored agent id while the list is loading or has failed.
void ZelmoCellEditor::showAgents(const state::AsyncValue<std::vector<ZelmoRepository::Agent>>& agents) {
    while (m_agentPages->count() > 0) {
        QWidget* page = m_agentPages->widget(0);
        m_agentPages->removeWidget(page);
        // removeWidget only takes the page out of the stack and does not delete it, so that is
        // done here.
        page->deleteLater();
    }
    // The old combo box goes with its page; without this reset the pointer would dangle in the
    // loading and error states.
    m_choices = nullptr;
    if (agents.hasValue()) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        QLabel* caption = mutedLabel(QStringLiteral("Agent"));
        Typography::setMuted(caption);
        layout->addWidget(caption);
        m_choices = new QComboBox;
        layout->addWidget(m_choices);
        m_agentPages->addWidget(page);
        QList<std::pair<QString, std::optional<QString>>> items{{QStringLiteral("Unassigned"), std::nullopt}};
        for (const ZelmoRepository::Agent& agent : agents.value()) {
            items.append({agent.name, agent.id});
        }
        fillChoices(items);
    } else if (agents.hasError()) {
        m_agentPages->addWidget(new InfoNote(QStringLiteral("Could not load the agent list."), {}, AppColors::danger()));
    } else {
        m_agentPages->addWidget(new Skeleton(52, std::nullopt, 6, nullptr, m_container.read(uiClockProvider)));
    }
}

void ZelmoCellEditor::fillChoices(const QList<std::pair<QString, std::optional<QString>>>& items) {
    int current = 0;
    for (const auto& [label, value] : items) {
        // An invalid QVariant marks the "none" entry, which keeps it apart from an option whose
        // text is empty.
        m_choices->addItem(label, value ? QVariant(*value) : QVariant());
        // The test on current makes the first match win: with options A, B, B and a stored B,
        // index 2 is selected, as "--" is 0 and A is 1.
        if (value && m_option == value && current == 0) {
            current = m_choices->count() - 1;
        }
    }
    m_choices->setCurrentIndex(current);
    // activated fires for the user's choice only, not for setCurrentIndex above. A stored value
    // missing from the list therefore shows the first entry, yet stays in m_option until another
    // is picked.
    connect(m_choices, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_choices->itemData(index);
        m_option = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    });
}

QString ZelmoCellEditor::text() const {
    if (m_textBox) {
        return m_textBox->toPlainText();
    }
    return m_line ? m_line->text() : QString();
}

// Takes none as well as a date, and refreshes the label so that it matches what _save will return.
void ZelmoCellEditor::setChosenDate(std::optional<QDate> date) {
    m_date = date;
    showChosen();
}

void ZelmoCellEditor::setChosenTime(std::optional<QTime> time) {
    m_time = time;
    showChosen();
}

std::optional<Json> ZelmoCellEditor::_save() const {
    switch (m_column.type) {
    case ZelmoColumnType::dropdown:
    case ZelmoColumnType::agent:
        // The option's value is stored, not its label: for an agent that is the id.
        return m_option ? Json(m_option->toStdString()) : Json();
    case ZelmoColumnType::date:
        // A fixed ISO form such as "2026-03-05", independent of the locale format shown in the
        // dialog.
        return m_date ? Json(m_date->toString(QStringLiteral("yyyy-MM-dd")).toStdString()) : Json();
    case ZelmoColumnType::time:
        // Seconds are written as zero, so 14:05 becomes "14:05:00", a form timeOf reads back.
        return m_time ? Json(m_time->toString(QStringLiteral("HH:mm")).append(QStringLiteral(":00")).toStdString())
                      : Json();
    case ZelmoColumnType::number: {
        const QString trimmed = text().trimmed();
        // Blank is settled first because numberOf refuses an empty text, and a blank box should
        // clear the cell instead.
        return trimmed.isEmpty() ? std::optional(Json()) : numberOf(trimmed);
    }
    case ZelmoColumnType::phone: {
        // Only a valid number is stored: the sheet's numbers are called and texted from it.
        const QString trimmed = text().trimmed();
        if (trimmed.isEmpty()) {
            return Json();
        }
        // The number is kept as typed, apart from the trimmed ends, and not in its E.164 form.
        return Phone::toE164(trimmed) ? std::optional(Json(trimmed.toStdString())) : std::nullopt;
    }
    default: {
        // Text made up of spaces alone is stored as null, not as an empty string.
        const QString trimmed = text().trimmed();
        return trimmed.isEmpty() ? Json() : Json(trimmed.toStdString());
    }
    }
}

QCoro::Task<> ZelmoCellEditor::_pickDate() {
    const QDate today = m_container.read(uiClockProvider)->now().toLocalTime().date();
    // In 2026 the range runs from 1 January 2021 to 1 January 2031, so it ends at the start of the
    // fifth year ahead.
    const QDate first(today.year() - 5, 1, 1);
    const QDate last(today.year() + 5, 1, 1);
    // The picker needs its first day inside the range: an older or later stored date opens on the nearest end.
    const QDate initial = std::clamp(m_date.value_or(today), first, last);
    QCoro::Task<std::optional<QDate>> picking = DatePickerDialog::pick(this, m_column.label, initial, first, last);
    // The code after this wait touches members, so the wait is tied to the editor through
    // whileAlive.
    const std::optional<QDate> picked = co_await whileAlive(this, std::move(picking));
    // Leaving the picker without a date keeps the earlier choice; emptying the cell is the Clear
    // button's job.
    if (picked) {
        setChosenDate(picked);
    }
}

QCoro::Task<> ZelmoCellEditor::_pickTime() {
    // Opens on the chosen time, or on 9:00 when there is none.
    QCoro::Task<std::optional<QTime>> picking = TimePickerDialog::pick(this, m_column.label, m_time.value_or(QTime(9, 0)));
    const std::optional<QTime> picked = co_await whileAlive(this, std::move(picking));
    if (picked) {
        setChosenTime(picked);
    }
}

// m_result is read only after the dialog has ended, when the Clear or Save handler has already
// filled it.
QCoro::Task<std::optional<ZelmoCellResult>> ZelmoCellEditor::ask() {
    // open() returns at once, unlike exec(), so no nested event loop runs while the coroutine
    // waits.
    open();
    co_await whileAlive(this, dialogEnd(this));
    co_return std::optional<ZelmoCellResult>(m_result);
}

QCoro::Task<std::optional<ZelmoCellResult>> ZelmoCellEditor::show(state::ProviderContainer& container, ZelmoColumn column,
                                                                  ZelmoRow row, QWidget* parent) {
    // Deleted after the answer, not on close: a dialog deleted on close is gone before the queued
    // "finished" reaches the waiting coroutine, which then never resumes.
    QPointer<ZelmoCellEditor> editor = new ZelmoCellEditor(container, std::move(column), std::move(row), parent);
    // The container must outlive the dialog, which goes on using it after this coroutine suspends.
    QCoro::Task<std::optional<ZelmoCellResult>> asking = editor->ask();
    std::optional<ZelmoCellResult> answer = co_await std::move(asking);
    // The parent may have destroyed the dialog during the wait; the QPointer is then null and
    // there is nothing left to delete.
    if (editor) {
        editor->deleteLater();
    }
    co_return answer;
}

}  // namespace zelmo
