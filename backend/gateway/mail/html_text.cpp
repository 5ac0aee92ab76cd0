/*
 * Turns HTML into plain text by a fixed series of pattern replacements, without building a
 * document tree. plain() first drops hidden content and flattens white space, then turns
 * line-breaking tags into line ends, strips the remaining tags, decodes character references and
 * finally tidies the lines. Each step relies on what earlier ones left, so their order matters.
 * The patterns are built on first use and shared by later calls.
 */
#include "mail/html_text.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace zelmo::gateway {
namespace {

// The dot matches line ends too, so a comment or script spanning several lines is found whole; tag
// names match in either case.
QRegularExpression pattern(const char* text) {
    return QRegularExpression(QString::fromLatin1(text),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

// One pass over the text, so "&amp;lt;" reads "&lt;" and never "<". Unknown names stay as written.
QString decodeReferences(const QString& text) {
    static const QRegularExpression reference(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]{2,8});"));
    static const QHash<QString, QString> named{{QStringLiteral("amp"), QStringLiteral("&")},   {QStringLiteral("lt"), QStringLiteral("<")},
                                               {QStringLiteral("gt"), QStringLiteral(">")},    {QStringLiteral("quot"), QStringLiteral("\"")},
                                               {QStringLiteral("apos"), QStringLiteral("'")},  {QStringLiteral("nbsp"), QStringLiteral(" ")},
                                               {QStringLiteral("copy"), QStringLiteral("©")},  {QStringLiteral("reg"), QStringLiteral("®")},
                                               {QStringLiteral("ndash"), QStringLiteral("–")}, {QStringLiteral("mdash"), QStringLiteral("—")},
                                               {QStringLiteral("hellip"), QStringLiteral("…")}};
    QString result;
    qsizetype copied = 0;
    for (auto matches = reference.globalMatch(text); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        const QString name = match.captured(1);
        QString replacement;
        if (name.startsWith(QLatin1Char('#'))) {
            const bool hex = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'));
            bool ok = false;
            const uint codePoint = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            // Control characters, surrogates and values past U+10FFFF become a space, so "&#10;"
            // cannot add a line, while "&#x41;" gives 0x41, "A".
            const bool usable = ok && codePoint >= 0x20 && codePoint <= 0x10ffff && (codePoint < 0xd800 || codePoint > 0xdfff);
            replacement = usable ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1) : QStringLiteral(" ");
        } else if (const auto found = named.constFind(name.toLower()); found != named.constEnd()) {
            replacement = *found;
        } else {
            // `copied` stays where it is, so the unknown reference goes out unchanged with the
            // next stretch of text.
            continue;
        }
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += replacement;
        copied = match.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    return result;
}

}  // namespace

QString HtmlText::plain(const QString& html) {
    // The back-reference makes the closing tag match the opening one, and the word boundary keeps
    // a header element from being taken for head.
    static const QRegularExpression hidden = pattern("<!--.*?-->|<(script|style|head|title)\\b[^>]*>.*?</\\1\\s*>");
    static const QRegularExpression space = pattern("\\s+");
    static const QRegularExpression lineBreak = pattern("<br\\b[^>]*>");
    static const QRegularExpression paragraphEnd = pattern("</(p|h[1-6]|table|ul|ol|blockquote)\\s*>");
    static const QRegularExpression blockEnd = pattern("</(div|li|tr)\\s*>");
    static const QRegularExpression listItem = pattern("<li\\b[^>]*>");
    static const QRegularExpression cellEnd = pattern("</t[dh]\\s*>");
    static const QRegularExpression tag = pattern("<[^>]*>");
    QString text = html;
    text.replace(hidden, QStringLiteral(" "));
    // Line ends in the source mean nothing in HTML, so they go before the steps below add real
    // ones. Two paragraphs, "a", line end, "b" and then "c", come out as "a b", an empty line and
    // "c".
    text.replace(space, QStringLiteral(" "));
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(paragraphEnd, QStringLiteral("\n\n"));
    text.replace(blockEnd, QStringLiteral("\n"));
    text.replace(listItem, QStringLiteral("- "));
    text.replace(cellEnd, QStringLiteral("\t"));
    text.replace(tag, QString());
    // Decoded only once the tags are gone: in "1 &lt; 2 &gt; 0" the decoded signs would otherwise
    // be stripped as a tag, along with the 2 between them.
    text = decodeReferences(text);
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Trimming also removes the tab left behind by the last cell of a table row.
        const QString trimmed = line.trimmed();
        // At most one empty line in a row, none at the start.
        if (!trimmed.isEmpty() || (!lines.isEmpty() && !lines.last().isEmpty())) {
            lines.append(trimmed);
        }
    }
    while (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace zelmo::gateway
