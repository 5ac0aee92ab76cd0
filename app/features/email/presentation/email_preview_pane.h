#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace zelmo {

// The template with the merge fields' sample values filled in, as plain text: HTML is never rendered
// here, only stripped to the text a reader would see.
class EmailPreviewPane : public QWidget {
    Q_OBJECT
public:
    explicit EmailPreviewPane(QWidget* parent = nullptr);

    void setTexts(const QString& subject, const QString& bodyHtml);

    QString subjectText() const;
    QString bodyText() const;

    // Line breaks and the ends of paragraphs, divisions, headings, list items and table rows become
    // newlines; other tags go; the five common entities are decoded ("&amp;" first, so an escaped
    // entity reads as the entity); runs of blank lines shrink to one; the result is trimmed.
    static QString stripHtml(const QString& html);

private:
    QLabel* m_subject;
    QLabel* m_body;
};

}  // namespace zelmo
