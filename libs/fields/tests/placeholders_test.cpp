/*
 * Checks which texts count as holding placeholders, which keys they yield, and how values are put
 * in their place. Finding keys and the two yes-or-no checks are held to the same table, so a
 * change to one search that the others do not follow shows up here.
 */
#include "fields/placeholders.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelmo {
namespace {

TEST(Placeholders, AnythingBetweenDoubleBracesIsOne) {
    // "{{}}" and "{{ }}" share the empty key, so that row expects a list with one empty string,
    // which is not an empty list: the text does hold a placeholder. The zero-width space stays in
    // its key, whereas the no-break space and the line feed are trimmed away.
    const struct {
        QString text;
        QStringList keys;
    } cases[] = {
        {QStringLiteral("Hi {{first_name}}"), {QStringLiteral("first_name")}},
        {QStringLiteral("Hi {{ first_name }}, {{first_name}}"), {QStringLiteral("first_name")}},
        {QStringLiteral("Hi {{first name}}"), {QStringLiteral("first name")}},
        {QStringLiteral("Hi {{contact.first_name}}"), {QStringLiteral("contact.first_name")}},
        {QStringLiteral("Hi {{first-name}}"), {QStringLiteral("first-name")}},
        {QStringLiteral("Hi {{}} and {{ }}"), {QString()}},
        {QStringLiteral(u"こんにちは {{名前}}"), {QStringLiteral(u"名前")}},
        {QStringLiteral(u"Hi {{first_name\u200B}}"), {QStringLiteral(u"first_name\u200B")}},
        {QStringLiteral(u"Hi {{\u00A0first_name\n}}"), {QStringLiteral("first_name")}},
        {QStringLiteral("{{a}}{{b}} {{a"), {QStringLiteral("a"), QStringLiteral("b")}},
        // The first "}}" ends it: nothing nests.
        {QStringLiteral("{{a {{b}} c}}"), {QStringLiteral("a {{b")}},
        {QStringLiteral("No {braces} here, nor {{ an open one"), {}},
        {QStringLiteral("}} before {{"), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Placeholders::keys(c.text), c.keys) << c.text.toStdString();
        EXPECT_EQ(Placeholders::any(QStringView(c.text)), !c.keys.isEmpty()) << c.text.toStdString();
        EXPECT_EQ(Placeholders::any(std::string_view(c.text.toStdString())), !c.keys.isEmpty()) << c.text.toStdString();
    }
}

TEST(Placeholders, RenderFillsKnownKeysOnceAndLeavesTheRest) {
    // The first value itself looks like a placeholder with a known key, so a second pass over the
    // result would show up as "Renna" in its place.
    const QHash<QString, QString> values{{QStringLiteral("first_name"), QStringLiteral("{{agent}}")},
                                         {QStringLiteral("agent"), QStringLiteral("Renna")}};
    const auto lookup = [&values](const QString& key) -> std::optional<QString> {
        const auto found = values.constFind(key);
        // Returning nothing for an unknown key is what makes rendering leave that placeholder as
        // written.
        return found == values.constEnd() ? std::nullopt : std::optional(*found);
    };
    EXPECT_EQ(Placeholders::render(u"Hi {{ first_name }}, {{agent}} {{first name}}.", lookup),
              QStringLiteral("Hi {{agent}}, Renna {{first name}}."));
    EXPECT_EQ(Placeholders::written({QStringLiteral("a"), QString()}), QStringLiteral("{{a}}, {{}}"));
}

}  // namespace
}  // namespace zelmo
