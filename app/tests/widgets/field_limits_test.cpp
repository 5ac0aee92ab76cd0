#include "widget_fixture.h"

#include "core/utils/text/field_limits.h"
#include "shared/widgets/plain_text_limit.h"
#include "shared/widgets/text_area.h"
#include "shared/widgets/text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace zelmo;

namespace {

using FieldLimitsTest = test::WidgetFixture;

// Whether a caption under the field reads `text` and shows.
bool notes(const QWidget& field, const QString& text) {
    for (const QLabel* label : field.findChildren<QLabel*>()) {
        if (label->text() == text && label->isVisibleTo(&field)) {
            return true;
        }
    }
    return false;
}

const struct {
    const char* kind;
    int limit;
} kLimits[] = {
    {"person name", FieldLimits::personName}, {"name", FieldLimits::name},         {"short label", FieldLimits::shortLabel},
    {"e-mail", FieldLimits::email},           {"reason", FieldLimits::reason},     {"note", FieldLimits::note},
    {"SMS body", FieldLimits::smsBody},       {"extension", FieldLimits::extension},
};

TEST_F(FieldLimitsTest, ALineFieldTakesItsLimitAndNoMoreAndSaysSo) {
    for (const auto& c : kLimits) {
        SCOPED_TRACE(c.kind);
        TextField::Options options;
        options.label = QStringLiteral("Field");
        TextField field(std::move(options), window.get());
        field.setMaxLength(c.limit);
        field.show();
        const QString note = QStringLiteral("At most %1 characters").arg(c.limit);
        field.input()->insert(QString(c.limit - 1, u'a'));
        EXPECT_FALSE(notes(field, note));
        // A paste past the limit keeps what fits; a key at the limit changes nothing.
        field.input()->insert(QStringLiteral("bcd"));
        EXPECT_EQ(field.text(), QString(c.limit - 1, u'a') + u'b');
        QTest::keyClick(field.input(), Qt::Key_Z);
        EXPECT_EQ(field.text().size(), c.limit);
        EXPECT_TRUE(notes(field, note));
        field.input()->backspace();
        EXPECT_FALSE(notes(field, note));
        // A stored value longer than the limit is cut to it when shown for editing.
        field.setText(QString(c.limit + 50, u'x'));
        EXPECT_EQ(field.text().size(), c.limit);
    }
}

TEST_F(FieldLimitsTest, ABoxTakesItsLimitAndDropsWhatWentInPastItWhereItWentIn) {
    for (const auto& c : kLimits) {
        SCOPED_TRACE(c.kind);
        TextArea area(QStringLiteral("Notes"), 3, {}, window.get());
        area.setMaxLength(c.limit);
        area.show();
        QPlainTextEdit* box = area.input();
        const QString note = QStringLiteral("At most %1 characters").arg(c.limit);
        box->setFocus();
        box->insertPlainText(QString(c.limit - 2, u'a') + QStringLiteral("[]"));
        EXPECT_TRUE(notes(area, note));
        // Pasted in the middle: what does not fit goes, the text around it stays.
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(c.limit - 1);
        box->setTextCursor(cursor);
        box->insertPlainText(QStringLiteral("xyz"));
        EXPECT_EQ(box->toPlainText(), QString(c.limit - 2, u'a') + QStringLiteral("[]"));
        EXPECT_EQ(box->textCursor().position(), c.limit - 1);
        QTest::keyClick(box, Qt::Key_Q);
        EXPECT_EQ(box->toPlainText().size(), c.limit);
        // Undo takes back what was typed, never leaving more than the limit.
        box->undo();
        EXPECT_LE(box->toPlainText().size(), c.limit);
        box->clear();
        EXPECT_FALSE(notes(area, note));
        area.setText(QString(c.limit + 50, u'x'));
        EXPECT_EQ(area.text(), QString(c.limit, u'x'));
    }
    // A plain box of a form, limited the same way.
    QPlainTextEdit box(window.get());
    PlainTextLimit::apply(&box, 5);
    box.insertPlainText(QStringLiteral("123456789"));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("12345"));
    EXPECT_EQ(PlainTextLimit::of(&box), 5);
}

}  // namespace
